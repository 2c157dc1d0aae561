// The partner of a correlator's products (b in a * b): a channel as it is, or one part of a
// pair of channels read as one I/Q signal turned by e^(-j rotation). A turned sample is
// formed where a fold reads it, a piece at a time, rather than kept in a copy of the pair:
// no pass of its own over the recording and no memory for it, whatever the rotation, and
// the same samples a copy would hold.
#pragma once

#include <cstdint>

class SampleChannel;

class PartnerChannel {
public:
    PartnerChannel() = default;
    // The channel as it is. Implicit: wherever a partner is asked for, a channel serves.
    PartnerChannel(const SampleChannel& channel) // NOLINT(google-explicit-constructor)
        : m_channel(&channel)
    {
    }
    // The real part (imaginary false) or the imaginary part of (I + jQ) e^(-j rotation),
    // c = cos(rotation), s = sin(rotation): I c + Q s and Q c - I s, each rounded to the
    // nearest sample and kept within -32767 .. 32767.
    PartnerChannel(const SampleChannel& inPhase, const SampleChannel& quadrature, double c, double s, bool imaginary)
        : m_channel(&inPhase), m_quadrature(&quadrature), m_cos(c), m_sin(s), m_imaginary(imaginary)
    {
    }

    bool IsRotated() const { return m_quadrature != nullptr; }
    // The channel read as it is, or the pair's in-phase one; null for no partner.
    const SampleChannel* Channel() const { return m_channel; }
    // Samples the partner has (0 for none); a pair has as many as its shorter channel.
    int32_t Count() const;
    // Sample k (0 <= k < Count()).
    int16_t At(int64_t k) const;
    // Samples from .. from + count - 1 into out; for a channel as it is, the pointer to them
    // instead (out untouched), so that reading costs nothing.
    const int16_t* Read(int64_t from, int64_t count, int16_t* out) const;

private:
    const SampleChannel* m_channel = nullptr;
    const SampleChannel* m_quadrature = nullptr;
    double m_cos = 1.0;
    double m_sin = 0.0;
    bool m_imaginary = false;
};
