// The one transform of the system and its window family. Every spectrum, FFT of FFT,
// narrowband suppression and FFT correlation goes through these, so their numbers agree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// In-place radix-2 complex FFT, forward sign (X[k] = sum x[j] e^(-2 pi i jk/n)), no scaling.
// data: n complex points interleaved (re, im), 2n floats; n a power of two, or the data is
// left as it is and an error line written.
// window: null, or at least n floats multiplied into both parts of each point first.
// Results stay in transform order: point k is bin k, bins n/2 ... n-1 the negative ones.
void Fft(float* data, size_t n, const float* window);

// A transform's input from 16-bit samples: n points (real[k], imaginary[k]) into `out` (2n
// floats), the imaginary part 0 when `imaginary` is null, each part multiplied by window[k]
// (when there is a window) as it is converted. The products are those Fft forms with the
// window handed to it, so the transform of the loaded points is the same to the bit, and one
// pass over the points is saved.
void LoadWindowed(const int16_t* real, const int16_t* imaginary, size_t n, const float* window, float* out);

// Raised-cosine window of `length` points: shorten/2 zeros at each end, a rising and a
// falling half of a symmetric Hann taper, and `flatTop` ones in the middle. All three must
// be even and non-negative with flatTop + shorten < length; otherwise the error line is
// written and null returned (Fft treats a null window as none).
std::unique_ptr<float[]> MakeFftWindow(int length, int flatTop, int shorten);

// Exchanges the two halves of `count` values (count even): transform order (DC first)
// <-> display order (lowest frequency first, DC at count/2). Its own inverse.
void SwapHalves(float* values, size_t count);
