// sin(x) / x, 1 at 0. Near 0 sin(x) rounds to x itself, so the quotient is 1 there too and no
// wider neighbourhood of 0 needs its own case.
#pragma once

#include <cmath>

inline double Sinc(double x)
{
    return x == 0 ? 1.0 : std::sin(x) / x;
}
