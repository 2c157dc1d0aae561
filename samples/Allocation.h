// Allocation for the analysis buffers that grow with the recording (the frame store of a
// long recording passes several GiB): a request that cannot be met is reported on the
// console and answered with null, never with an exception.
#pragma once

#include "platform/Trace.h"

#include <cstddef>
#include <memory>
#include <new>

// `count` values, all zero, or null after the console line naming `what`.
template <typename T>
std::unique_ptr<T[]> TryAllocate(size_t count, const char* what)
{
    std::unique_ptr<T[]> values(new (std::nothrow) T[count]());
    if (!values)
        Trace("Error: no memory for %s (%zu values)\n", what, count);
    return values;
}

// The same without clearing, for buffers that are written in full before being read.
template <typename T>
std::unique_ptr<T[]> TryAllocateUncleared(size_t count, const char* what)
{
    std::unique_ptr<T[]> values(new (std::nothrow) T[count]);
    if (!values)
        Trace("Error: no memory for %s (%zu values)\n", what, count);
    return values;
}
