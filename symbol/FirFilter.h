// A 16-bit fixed-point FIR filter: the symbol analysis delays channels by a fraction of a
// sample with it, and the generator delays noise and halves oversampled signals.
// Taps are 16-bit integers and products are summed in 32 bits, so filtering a long
// recording stays cheap; only the centre tap of the 63-tap design may need more than 16 bits
// and is then kept in two parts.
#pragma once

#include <cstdint>
#include <memory>

class SampleChannel;

// Modified Bessel function of the first kind, order 0, from the first 21 terms of its
// power series; ample for the Kaiser window's arguments (beta up to about 10).
double BesselI0(double x);

class FirFilter {
public:
    static constexpr int KAISER_TAPS = 63;
    static constexpr int SHORT_TAPS = 17;

    FirFilter() = default;

    // 63-tap Kaiser-windowed sinc. Edges in radians per sample (pi = half the sample rate),
    // 0 meaning the design has no such edge; delay in samples, added to the centre tap 31.
    // Low-pass edge pi without a high-pass edge is an all-pass interpolator: output sample k
    // stands for the input at k + 31 + delay.
    void DesignKaiser(double lowPassEdge, double highPassEdge, double beta, double delay);
    // 17-tap windowed-sinc low-pass (edge pi/2 is the half-band used for halving the rate).
    void DesignShortLowPass(double beta, double edge);

    // Filters `input` from sample `start` on, keeping every `decimation`th output, and makes
    // the requested outputs (either pointer may be null): the filtered channel and the
    // residual (input at the centre tap minus filtered). maxLength > 0 limits the input
    // samples used. Output k stands for input start + k * decimation + centre tap.
    // An input shorter than the filter gives empty channels. Returns false, with both
    // outputs null and a console line, when the filter is not designed (or its gain leaves
    // no divisor: 0, not finite, or above 512), decimation < 1, start < 0 or memory cannot
    // be had. Outputs are exactly those of the plain integer arithmetic.
    bool Filter(std::unique_ptr<SampleChannel>* filtered, std::unique_ptr<SampleChannel>* residual,
                const SampleChannel& input, int decimation, int start, int maxLength) const;

    // Number of output samples Filter makes for these arguments (0 when it would refuse).
    int32_t OutputCount(const SampleChannel& input, int decimation, int start, int maxLength) const;

    int16_t m_taps = 0;                          // 63 (Kaiser) or 17 (short low-pass); 0 before a design
    std::unique_ptr<int16_t[]> m_coefficients;   // m_taps taps
    int16_t m_centreHigh = 0;                    // centre tap above 16 bits, in units of 16384; else 0
    double m_gain = 0.0;                         // sums are divided by 32768 / m_gain

private:
    void Reset(int taps);
};
