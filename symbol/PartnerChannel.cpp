#include "symbol/PartnerChannel.h"

#include "platform/CpuClones.h"
#include "samples/SampleChannel.h"

#include <algorithm>

namespace {

// floor(v + 0.5) kept within the 16-bit range the analysis works in (never -32768). A
// rotated pair of 16-bit samples stays below 46341 in magnitude, so the conversion to 32
// bits is exact; truncation adjusted downwards is floor. Written without branches so that
// the rotation loop vectorises.
inline int16_t RoundToSample(double v)
{
    v += 0.5;
    auto t = static_cast<int32_t>(v);
    t -= static_cast<int32_t>(static_cast<double>(t) > v);
    t = t < -32767 ? -32767 : t;
    t = t > 32767 ? 32767 : t;
    return static_cast<int16_t>(t);
}

inline int16_t RealPart(double i, double q, double c, double s)
{
    return RoundToSample(i * c + q * s);
}

inline int16_t ImaginaryPart(double i, double q, double c, double s)
{
    return RoundToSample(q * c - i * s);
}

// One part of (I + jQ) e^(-j rotation). The baseline instruction set cannot vectorise the
// 16-bit to double conversions; AVX2 machines get a version that does. One part alone is
// no complex product, so the AVX-512 version forms no fused multiply-add either.
CLONE_BODY
void RealPartsLoop(const int16_t* __restrict in, const int16_t* __restrict qn, int16_t* __restrict out, int64_t count,
                   double c, double s)
{
    for (int64_t k = 0; k < count; ++k)
        out[k] = RealPart(in[k], qn[k], c, s);
}
constexpr auto RealParts = CLONED_FOR_AVX512(RealPartsLoop);

CLONE_BODY
void ImaginaryPartsLoop(const int16_t* __restrict in, const int16_t* __restrict qn, int16_t* __restrict out,
                        int64_t count, double c, double s)
{
    for (int64_t k = 0; k < count; ++k)
        out[k] = ImaginaryPart(in[k], qn[k], c, s);
}
constexpr auto ImaginaryParts = CLONED_FOR_AVX512(ImaginaryPartsLoop);

} // namespace

int32_t PartnerChannel::Count() const
{
    if (!m_channel)
        return 0;
    return m_quadrature ? std::min(m_channel->m_count, m_quadrature->m_count) : m_channel->m_count;
}

int16_t PartnerChannel::At(int64_t k) const
{
    const int16_t i = m_channel->m_samples[static_cast<size_t>(k)];
    if (!m_quadrature)
        return i;
    const int16_t q = m_quadrature->m_samples[static_cast<size_t>(k)];
    return m_imaginary ? ImaginaryPart(i, q, m_cos, m_sin) : RealPart(i, q, m_cos, m_sin);
}

const int16_t* PartnerChannel::Read(int64_t from, int64_t count, int16_t* out) const
{
    const int16_t* i = m_channel->m_samples.get() + from;
    if (!m_quadrature)
        return i;
    const int16_t* q = m_quadrature->m_samples.get() + from;
    (m_imaginary ? ImaginaryParts : RealParts)(i, q, out, count, m_cos, m_sin);
    return out;
}
