// The transform written out plainly, one butterfly at a time with the twiddle
// recurrence run inline: the yardstick that the fast Fft must match to the bit.
#pragma once

#include <cstddef>

void ReferenceFft(float* data, size_t n, const float* window);
