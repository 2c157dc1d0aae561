// Where in frequency the DMT signal lies: the contiguous spans of the cross-spectrum of the
// repeating part (CeCrossSpectrum) that stand out of its own scatter. What repeats after one
// symbol adds up in the real part of the derotated sums; noise and whatever does not repeat
// averages towards zero there, with a scatter the sums of squared magnitudes tell.
#pragma once

#include <span>
#include <string>
#include <vector>

// Whether a recording's frequencies are absolute: its centre frequency is known (not 0), or it
// is one real channel, whose frequencies count from its own zero.
inline bool FrequenciesAbsolute(double centreFrequency, int channelCount)
{
    return centreFrequency != 0 || channelCount == 1;
}

struct DmtSpan {
    // Hz: absolute when m_absolute, else offsets from the (unknown) centre frequency.
    double m_lowHz = 0.0;
    double m_highHz = 0.0;
    bool m_absolute = false;
    std::vector<std::string> m_bands; // VDSL2 bands it overlaps ("D1", ...); absolute spans only
    int m_tones = 0;                  // tone spacings between the edges, rounded
    friend bool operator==(const DmtSpan&, const DmtSpan&) = default;
};

struct SpanSearch {
    double m_sampleRate = 0.0;     // Hz
    double m_toneSpacing = 0.0;    // Hz, as the recorder's clock sees it (scaled by the rate error)
    double m_centreFrequency = 0.0; // Hz, added to the edges when m_centreKnown
    bool m_centreKnown = false;
    // A single real channel: its spectrum below zero mirrors the one above and is left out.
    bool m_upperHalfOnly = false;
};

// Standard deviations of its own scatter by which a point's real sum must exceed zero to be
// part of a span. The spans are also measured at least this many tones wide: what is narrower
// (a carrier seen through the window, a lone point of noise) is left out.
constexpr double SPAN_THRESHOLD = 5.0;
constexpr int MIN_SPAN_TONES = 10;

// real: the derotated cross-spectrum summed over the sets, display order (zero frequency at
// index size / 2); power: the sums of the sets' squared magnitudes, same order and length.
// Points above the threshold form spans, joined across gaps of up to two tones (or one
// point); each edge is where the real sum crosses half the span's median level, interpolated
// between points, or the end of the spectrum (at the bottom -rate/2, or 0 with
// m_upperHalfOnly; at the top half a point past the last point). Spans come lowest first and
// never overlap; none for anything not finite, a length under 8 or a tone spacing or sample
// rate that is not positive.
std::vector<DmtSpan> FindDmtSpans(std::span<const double> real, std::span<const double> power,
                                  const SpanSearch& search);
