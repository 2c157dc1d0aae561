// The generator's sample arithmetic: values become integers the way a C conversion to int
// would for every value it defines (truncation toward zero), and are added to 16-bit
// samples with wrap-around, as 16-bit integers add. Out-of-range and NaN values saturate
// (NaN gives 0) instead of being undefined.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

inline int32_t TruncateToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

// Conversion to a narrower integer keeps the low bits (defined since C++20).
inline int16_t AddWrapped(int16_t sample, int32_t addend)
{
    return static_cast<int16_t>(static_cast<uint32_t>(sample) + static_cast<uint32_t>(addend));
}
