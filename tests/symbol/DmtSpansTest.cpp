// The band the DMT occupies: the span finder on cross-spectra of known shape, then the whole
// analysis on radiated-DMT recordings whose tones in use are known.
#include "BandCases.h"

#include "symbol/DmtSpans.h"
#include "symbol/VdslBandPlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int POINTS = 128;
constexpr double RATE = 2000000.0;
constexpr double POINT_HZ = RATE / POINTS;   // 15625 Hz, about 3.6 tones
constexpr double TONE = 4312.5;

struct FinderCase {
    const char* name;
    std::vector<std::pair<int, int>> plateaus; // points [first, last] at level 40 standard deviations
    std::vector<int> dips;                     // points set back to zero inside them
    bool upperHalfOnly;
    std::vector<std::pair<double, double>> expected; // edges, points
};

TEST(DmtSpanFinder, FindsPlateausOutOfTheScatter)
{
    const std::vector<FinderCase> cases = {
        {"one plateau", {{70, 100}}, {}, false, {{69.5, 100.5}}},
        {"two plateaus", {{20, 50}, {80, 110}}, {}, false, {{19.5, 50.5}, {79.5, 110.5}}},
        // A one-point dip is within two tones of the span: joined.
        {"a dip of one point", {{30, 60}}, {45}, false, {{29.5, 60.5}}},
        {"a gap of five points", {{30, 60}}, {43, 44, 45, 46, 47}, false, {{29.5, 42.5}, {47.5, 60.5}}},
        // Two points are about seven tones: a carrier's width, not a span's.
        {"too narrow", {{90, 91}}, {}, false, {}},
        {"noise alone", {}, {}, false, {}},
        {"below zero mirrors above", {{20, 40}, {88, 108}}, {}, true, {{87.5, 108.5}}},
        // Spans that run off the spectrum end at its edges: -rate/2, and half a point past the last.
        {"to both ends", {{0, 20}, {110, 127}}, {}, false, {{0.0, 20.5}, {109.5, 127.5}}},
    };
    for (const FinderCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 generator(7);
        std::normal_distribution<double> noise(0.0, 1.0);
        // Scatter 1: half the power sum is 1.
        std::vector<double> real(POINTS), power(POINTS, 2.0);
        for (double& v : real)
            v = noise(generator);
        for (const auto& [first, last] : c.plateaus)
            for (int i = first; i <= last; ++i)
                real[i] += 40.0;
        for (int i : c.dips)
            real[i] = noise(generator);
        const SpanSearch search{RATE, TONE, 0.0, false, c.upperHalfOnly};
        const std::vector<DmtSpan> spans = FindDmtSpans(real, power, search);
        ASSERT_EQ(spans.size(), c.expected.size());
        for (size_t s = 0; s < spans.size(); ++s) {
            // The noise moves a crossing by a few hundredths of a point.
            EXPECT_NEAR(spans[s].m_lowHz, (c.expected[s].first - POINTS / 2) * POINT_HZ, 0.1 * POINT_HZ);
            EXPECT_NEAR(spans[s].m_highHz, (c.expected[s].second - POINTS / 2) * POINT_HZ, 0.1 * POINT_HZ);
            EXPECT_FALSE(spans[s].m_absolute);
            EXPECT_TRUE(spans[s].m_bands.empty());
            EXPECT_EQ(spans[s].m_tones, std::lround((spans[s].m_highHz - spans[s].m_lowHz) / TONE));
        }
    }
}

// With the centre known the edges are absolute and name the bands of the plan they overlap.
TEST(DmtSpanFinder, AbsoluteSpansNameTheirBands)
{
    std::vector<double> real(POINTS, 0.0), power(POINTS, 2.0);
    for (int i = 64; i <= 100; ++i)
        real[i] = 50.0;
    const std::vector<DmtSpan> spans = FindDmtSpans(real, power, {RATE, TONE, 3400000.0, true, false});
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_TRUE(spans[0].m_absolute);
    EXPECT_DOUBLE_EQ(spans[0].m_lowHz, 3400000.0 - 0.5 * POINT_HZ);
    EXPECT_DOUBLE_EQ(spans[0].m_highHz, 3400000.0 + 36.5 * POINT_HZ);
    EXPECT_EQ(spans[0].m_bands, (std::vector<std::string>{"D1", "U1"}));
    EXPECT_EQ(VdslBandsOf(100000.0, 130000.0), std::vector<std::string>{});
    EXPECT_EQ(VdslBandsOf(12500000.0, 20000000.0), std::vector<std::string>{"D3"});
}

TEST(DmtSpanFinder, RefusesWhatItCannotRead)
{
    std::vector<double> real(POINTS, 50.0), power(POINTS, 2.0);
    EXPECT_TRUE(FindDmtSpans(real, power, {0.0, TONE, 0.0, false, false}).empty());
    EXPECT_TRUE(FindDmtSpans(real, power, {RATE, 0.0, 0.0, false, false}).empty());
    EXPECT_TRUE(FindDmtSpans(std::span(real).first(64), power, {RATE, TONE, 0.0, false, false}).empty());
    real[3] = std::nan("");
    EXPECT_TRUE(FindDmtSpans(real, power, {RATE, TONE, 0.0, false, false}).empty());
}

class BandsInRecordings : public ::testing::TestWithParam<std::pair<BandCase, double>> {};

// Edges within 2 tone spacings of the truth at 0 dB, within 5 at -10 dB; nothing without DMT.
TEST_P(BandsInRecordings, EdgesLieNearTheTruth)
{
    const auto& [c, level] = GetParam();
    RadiatedSpec spec;
    spec.kind = c.kind;
    spec.ppm = 6.3;
    spec.xdslToOtherDb = level;
    spec.carriersHz = c.carriersHz;
    spec.toneRuns = c.toneRuns;
    spec.seed = 41;
    const BandOutcome out = MeasureBands(spec);
    if (c.kind != RecordingKind::Dmt) {
        EXPECT_FALSE(out.detected);
        EXPECT_TRUE(out.spans.empty());
        return;
    }
    ASSERT_TRUE(out.detected);
    ASSERT_EQ(out.spans.size(), out.truth.size());
    EXPECT_LE(out.worstEdgeTones, level >= 0 ? 2.0 : 5.0);
    for (const DmtSpan& span : out.spans)
        EXPECT_FALSE(span.m_absolute);
}

std::vector<std::pair<BandCase, double>> Recordings()
{
    std::vector<std::pair<BandCase, double>> all;
    for (const BandCase& c : BandCases()) {
        all.emplace_back(c, 0.0);
        if (c.kind == RecordingKind::Dmt)
            all.emplace_back(c, -10.0);
    }
    return all;
}

std::string RecordingName(const ::testing::TestParamInfo<std::pair<BandCase, double>>& info)
{
    std::string name;
    for (const char* c = info.param.first.name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name + (info.param.second < 0 ? "_m10dB" : "_0dB");
}

INSTANTIATE_TEST_SUITE_P(Cases, BandsInRecordings, ::testing::ValuesIn(Recordings()), RecordingName);

} // namespace
