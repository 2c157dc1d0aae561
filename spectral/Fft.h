// The one transform of the system and its window family. Every spectrum, FFT of FFT,
// narrowband suppression and FFT correlation goes through these, so their numbers agree.
#pragma once

#include <cstddef>
#include <memory>

// In-place radix-2 complex FFT, forward sign (X[k] = sum x[j] e^(-2 pi i jk/n)), no scaling.
// data: n complex points interleaved (re, im), 2n floats; n a power of two, or the data is
// left as it is and an error line written.
// window: null, or at least n floats multiplied into both parts of each point first.
// Results stay in transform order: point k is bin k, bins n/2 ... n-1 the negative ones.
void Fft(float* data, size_t n, const float* window);

// Raised-cosine window of `length` points: shorten/2 zeros at each end, a rising and a
// falling half of a symmetric Hann taper, and `flatTop` ones in the middle. All three must
// be even and non-negative with flatTop + shorten < length; otherwise the error line is
// written and null returned (Fft treats a null window as none).
std::unique_ptr<float[]> MakeFftWindow(int length, int flatTop, int shorten);

// Exchanges the two halves of `count` values (count even): transform order (DC first)
// <-> display order (lowest frequency first, DC at count/2). Its own inverse.
void SwapHalves(float* values, size_t count);
