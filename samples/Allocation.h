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

// `bytes` (at least one) of uninitialised memory, or null. Blocks of megabytes are aligned
// to huge pages and advised onto them: a buffer the size of a long recording then costs a
// few thousand page faults instead of hundreds of thousands. Such blocks are kept when
// released and handed out again (split to fit) until TrimLargeBlocks, so that one stage's
// freed buffers serve the next without the kernel clearing new pages.
void* AllocateLarge(size_t bytes);
// The bytes AllocateLarge sets aside for a request of `bytes`: whole huge pages for a large
// one. A buffer meant to serve later requests once freed is sized with it.
size_t LargeBlockBytes(size_t bytes);
// Releases memory from AllocateLarge (or from malloc).
void ReleaseLarge(void* memory);
// Returns the kept blocks to the system; the analysis calls it when it is done.
void TrimLargeBlocks();

struct LargeArrayFree {
    void operator()(void* values) const noexcept { ReleaseLarge(values); }
};
template <typename T>
using LargeArray = std::unique_ptr<T[], LargeArrayFree>;

// `count` uninitialised values of a trivial type, on huge pages when large, or null after
// the console line naming `what`.
template <typename T>
LargeArray<T> TryAllocateLarge(size_t count, const char* what)
{
    LargeArray<T> values(count <= static_cast<size_t>(-1) / sizeof(T) ? static_cast<T*>(AllocateLarge(count * sizeof(T))) : nullptr);
    if (!values)
        Trace("Error: no memory for %s (%zu values)\n", what, count);
    return values;
}
