// The refined rate error and the xDSL verdict on recordings made independently of the
// program's generator (RadiatedDmt): DMT at several levels under noise and carriers, and
// recordings without DMT that must not be taken for it.
#include "RadiatedDmt.h"
#include "SymbolTestSupport.h"

#include "platform/Trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

struct RefineCase {
    const char* name;
    RadiatedSpec spec;
    bool xdsl;          // a DMT signal is there
    double tolerancePpm; // largest acceptable |refined - truth|
};

std::vector<RefineCase> Cases()
{
    using K = RecordingKind;
    return {
        {"+10 dB, 2 MS/s", {K::Dmt, 2000000.0, 1.0, 3.7, 10.0, {}, 11}, true, 0.2},
        {"0 dB, 1.92 MS/s", {K::Dmt, 1920000.0, 1.0, -12.3, 0.0, {}, 12}, true, 0.2},
        {"-5 dB with carriers", {K::Dmt, 2000000.0, 1.2, 21.6, -5.0, {150000.0, -310000.0}, 13}, true, 0.2},
        {"-10 dB, 1.92 MS/s, carriers", {K::Dmt, 1920000.0, 1.5, -7.45, -10.0, {220000.0}, 14}, true, 0.2},
        {"-10 dB, 2 MS/s", {K::Dmt, 2000000.0, 1.0, 0.8, -10.0, {}, 15}, true, 0.2},
        {"-15 dB, 2 MS/s", {K::Dmt, 2000000.0, 1.5, 15.2, -15.0, {}, 16}, true, 0.5},
        {"-20 dB, 2 MS/s", {K::Dmt, 2000000.0, 1.5, -4.1, -20.0, {}, 17}, true, 0.5},
        {"-20 dB, 1.92 MS/s, carriers", {K::Dmt, 1920000.0, 1.5, 9.9, -20.0, {-410000.0}, 18}, true, 0.5},
        {"noise alone", {K::NoiseOnly, 2000000.0, 1.0, 0.0, 0.0, {}, 21}, false, 0.0},
        {"noise and two carriers", {K::NoiseOnly, 2000000.0, 1.0, 0.0, 0.0, {120000.0, -275000.0}, 22}, false, 0.0},
        {"audio-like, 44.1 kHz", {K::AudioLike, 44100.0, 1.5, 0.0, 0.0, {}, 23}, false, 0.0},
    };
}

class RefinedPpm : public ::testing::TestWithParam<RefineCase> {};

TEST_P(RefinedPpm, MeetsItsTolerances)
{
    const RefineCase& c = GetParam();
    const RadiatedSpec& spec = c.spec;
    AnalysisUnderTest run(MakeRadiatedRecording(spec), 2, spec.sampleRate / 4312.5);
    TraceCapture console;
    ASSERT_TRUE(run->Run(5, 0, nullptr, 25.0, 0.0));
    const SymbolResults& r = run->m_results;
    std::printf("| %s | %+.2f | %+.2f | %s | %s | %s | %s |\n", c.name, spec.ppm, run->m_ppm,
                r.m_ppmRefined ? std::to_string(*r.m_ppmRefined).c_str() : "-",
                r.m_ppmUncertainty ? std::to_string(*r.m_ppmUncertainty).c_str() : "-",
                r.m_detectionSignificance ? std::to_string(*r.m_detectionSignificance).c_str() : "-",
                r.m_xdslDetected ? "found" : "none");
    EXPECT_EQ(r.m_xdslDetected, c.xdsl) << console.Text();
    if (!c.xdsl)
        return;
    ASSERT_TRUE(r.m_ppmRefined && r.m_ppmUncertainty);
    EXPECT_NEAR(*r.m_ppmRefined, spec.ppm, c.tolerancePpm);
}

INSTANTIATE_TEST_SUITE_P(Recordings, RefinedPpm, ::testing::ValuesIn(Cases()));

} // namespace
