// Rates, levels, console account and refusals of the synthetic xDSL generator.
#include "GeneratorTestSupport.h"

#include "generator/VdslGenerator.h"
#include "platform/Trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// VDSL subcarrier spacing in Hz.
constexpr double VDSL_SPACING = 4312.5;
// The generator prints this line twice whenever it doubles the rate, and never otherwise.
const std::string CORRECTING = "Correcting the sample rate\n";

struct Generated {
    bool m_made = false;
    Slots m_slots;
    std::string m_console;
};

// Wraps GenerateVdsl in a trace capture so that each test can check the console text; by default
// both peaks are 5461, a third of 16383, over two channels.
Generated Generate(int count, double rate, double spacing, double extension, double vdslPeak = 5461.0,
             double otherPeak = 5461.0, int channelCount = 2)
{
    Generated run;
    TraceCapture capture;
    run.m_made = GenerateVdsl(count, run.m_slots, rate, channelCount, spacing, extension, vdslPeak, otherPeak);
    run.m_console = capture.Text();
    return run;
}

// Length after the halving chain: (length - 17) / 2 per doubling, never below 0.
int32_t Halved(int64_t length, int doublings)
{
    // With 3000 samples after five doublings: 96000 becomes 47991, 23987, 11985, 5984 and then
    // 2983, the expected channel length; short lengths stop at 0 instead of going negative.
    for (int i = 0; i < doublings; ++i)
        length = std::max<int64_t>(0, (length - 17) / 2);
    return static_cast<int32_t>(length);
}

} // namespace

TEST(GenerateVdsl, DoublesTheRateUntilTheExtensionIsThreeSamples)
{
    struct Case {
        double rate;
        double spacing;
        double extension;
        int doublings;
        const char* generationRate; // as the console shows it
    };
    // At 10 kHz the extension of 5/64 at 4312.5 Hz is 0.18 samples, 5.8 at 320 kHz;
    // at 165 kHz it is 2.99, just short of 3.
    for (const Case& c : {Case{10000.0, VDSL_SPACING, 5.0, 5, " 320.0K"}, Case{165000.0, VDSL_SPACING, 5.0, 1, " 330.0K"},
                          Case{2000000.0, VDSL_SPACING, 5.0, 0, "2000.0K"}, Case{10000.0, 10000.0, 2.0, 7, "1280.0K"}}) {
        const int count = 3000;
        const Generated run = Generate(count, c.rate, c.spacing, c.extension);
        ASSERT_TRUE(run.m_made) << c.rate;
        char decimateTo[16];
        // Formats the target rate as the console prints it: 10000 Hz gives "  10.0K".
        std::snprintf(decimateTo, sizeof decimateTo, "%6.1fK\n", c.rate / 1000.0);
        EXPECT_TRUE(run.m_console.find("Generate at " + std::string(c.generationRate) + " sampleRate: symRepeat=") !=
                    std::string::npos)
            << run.m_console;
        EXPECT_TRUE(run.m_console.find(std::string(". Then decimate to ") + decimateTo) != std::string::npos);
        EXPECT_EQ(Occurrences(run.m_console, CORRECTING), c.doublings > 0 ? 2u : 0u) << c.rate;
        for (int channel = 0; channel < 2; ++channel) {
            ASSERT_NE(run.m_slots[channel], nullptr);
            // Each channel holds the requested count doubled once per doubling and then halved
            // back through the same chain.
            EXPECT_EQ(run.m_slots[channel]->m_count, Halved(int64_t{count} << c.doublings, c.doublings));
            EXPECT_DOUBLE_EQ(run.m_slots[channel]->m_sampleRate, c.rate);
        }
        EXPECT_EQ(run.m_console.find("Warning"), std::string::npos);
    }
}

TEST(GenerateVdsl, ConsoleAccountOfTheDefaultSimulation)
{
    // With both levels at 0 dB, 16383 splits into three equal peaks of 5461.
    const GeneratorPeaks peaks = SplitPeakSignal(16383.0, 0.0, 0.0);
    const Generated run = Generate(4000, 2001000.0, VDSL_SPACING, 5.0, peaks.m_vdslPeak, peaks.m_otherPeak);
    ASSERT_TRUE(run.m_made);
    // 2001000 / 4000 = 500.25 samples per symbol, of which 2001000 / 4312.5 = 464 are the symbol
    // and 36.25 the extension; 5/64/4312.5 s = 18.115942 us; scale 5461/32768 = 0.166656.
    EXPECT_EQ(run.m_console,
              "xdslSymbolRate=4000.000000, xdslCEwidth=18.115942 us\n"
              "Generate at 2001.0K sampleRate: symRepeat=500.250000, symWidth=464.000000, ceWidth=36.250000. "
              "Then decimate to 2001.0K\n"
              "\npeakVDSL = 5461.000000, peakOther = 5461.000000\n\n"
              "Generated VDSL at  +0.00 db relative to other\n\n"
              "symWidth = 464.000000, ioffset = 464, offset = 0.000000\n"
              "\nscaleVDSL = 0.166656, scaleOther = 0.166656\n\n");
}

TEST(SplitPeakSignal, SharesThePeakByTheLevelsAbove)
{
    struct Case {
        double vdslDb;
        double cwDb;
        double vdslOverOther;
        double cwOverOther;
    };
    for (const Case& c : {Case{0.0, 0.0, 1.0, 1.0}, Case{20.0, -20.0, 10.0, 0.1}, Case{-60.0, 60.0, 0.001, 1000.0}}) {
        const GeneratorPeaks peaks = SplitPeakSignal(16383.0, c.vdslDb, c.cwDb);
        // The three peaks always add up to the total, and each ratio is 10^(dB/20): +20 dB gives
        // 10 and -60 dB gives 0.001.
        EXPECT_NEAR(peaks.m_vdslPeak + peaks.m_otherPeak + peaks.m_cwPeak, 16383.0, 1e-9);
        EXPECT_NEAR(peaks.m_vdslPeak / peaks.m_otherPeak, c.vdslOverOther, c.vdslOverOther * 1e-12);
        EXPECT_NEAR(peaks.m_cwPeak / peaks.m_otherPeak, c.cwOverOther, c.cwOverOther * 1e-12);
    }
    EXPECT_DOUBLE_EQ(SplitPeakSignal(16383.0, 0.0, 0.0).m_otherPeak, 5461.0);
}

// Each part reaches its own peak: the xDSL noise alone and the other noise alone. At the
// default 2001 kHz a symbol is a whole 464 samples, so the copies do not overshoot as
// interpolated ones would.
TEST(GenerateVdsl, EachNoiseReachesItsPeak)
{
    const GeneratorPeaks peaks = SplitPeakSignal(16383.0, 0.0, 0.0);
    // Two runs, each with one noise peak and the other set to zero.
    for (bool vdsl : {true, false}) {
        const Generated run = Generate(100000, 2001000.0, VDSL_SPACING, 5.0, vdsl ? peaks.m_vdslPeak : 0.0,
                                 vdsl ? 0.0 : peaks.m_otherPeak);
        ASSERT_TRUE(run.m_made);
        int largest = 0;
        for (int16_t sample : run.m_slots[0]->Samples())
            largest = std::max(largest, std::abs(int{sample}));
        // Channel 0 must come within 11 of the peak without passing it.
        EXPECT_GE(largest, 5450) << vdsl;
        EXPECT_LE(largest, 5461) << vdsl;
    }
}

TEST(GenerateVdsl, RefusesRatesSpacingsAndExtensionsItCannotUse)
{
    struct Case {
        double rate;
        double spacing;
        double extension;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Cases cover a zero, negative, NaN or infinite spacing, a zero, negative or NaN rate, and a
    // zero, negative or NaN extension.
    for (const Case& c : {Case{2e6, 0.0, 5.0}, Case{2e6, -4312.5, 5.0}, Case{2e6, nan, 5.0}, Case{2e6, inf, 5.0},
                          Case{0.0, 4312.5, 5.0}, Case{-1.0, 4312.5, 5.0}, Case{nan, 4312.5, 5.0},
                          Case{2e6, 4312.5, 0.0}, Case{2e6, 4312.5, -64.0}, Case{2e6, 4312.5, nan}}) {
        // The slots are filled beforehand, so the null checks show that a refusal clears channels
        // it was given.
        Slots slots;
        slots[0] = SampleChannel::Create(10, 1.0);
        slots[1] = SampleChannel::Create(10, 1.0);
        TraceCapture capture;
        EXPECT_FALSE(GenerateVdsl(1000, slots, c.rate, 2, c.spacing, c.extension, 5461.0, 5461.0));
        EXPECT_EQ(slots[0], nullptr);
        EXPECT_EQ(slots[1], nullptr);
        EXPECT_TRUE(capture.Text().starts_with("Error. Cannot generate at sampleRate=")) << capture.Text();
    }
}

TEST(GenerateVdsl, NoSamplesGiveEmptyChannels)
{
    // Each count is tried at a rate that needs no doubling and at one that does; only the negative
    // count warns.
    for (int count : {0, -5}) {
        for (double rate : {2e6, 1e4}) {
            const Generated run = Generate(count, rate, VDSL_SPACING, 5.0);
            ASSERT_TRUE(run.m_made);
            for (int channel = 0; channel < 2; ++channel) {
                ASSERT_NE(run.m_slots[channel], nullptr);
                EXPECT_EQ(run.m_slots[channel]->m_count, 0);
                EXPECT_DOUBLE_EQ(run.m_slots[channel]->m_sampleRate, rate);
            }
            EXPECT_EQ(run.m_console.find("Warning. Sample count -5 taken as 0\n") != std::string::npos, count < 0);
        }
    }
}

// A rate far below anything the dialog allows stops doubling at the cap instead of running on.
TEST(GenerateVdsl, AbsurdlyLowRateStopsDoublingAtTheCap)
{
    // At 1 Hz the doubling stops at 16; 10 << 16 = 655360 halves back through 327671, 163827 and
    // so on down to 3 and then 0 samples.
    const Generated run = Generate(10, 1.0, VDSL_SPACING, 5.0);
    ASSERT_TRUE(run.m_made);
    EXPECT_TRUE(run.m_console.find("Warning. Oversampling stopped after 16 doublings with ceWidth=") != std::string::npos)
        << run.m_console;
    EXPECT_EQ(Occurrences(run.m_console, CORRECTING), 2u);
    ASSERT_NE(run.m_slots[1], nullptr);
    EXPECT_EQ(run.m_slots[1]->m_count, Halved(int64_t{10} << 16, 16));
    EXPECT_DOUBLE_EQ(run.m_slots[1]->m_sampleRate, 1.0);
}

TEST(GenerateVdsl, FillsOnlyTheSlotsAskedForAndThatExist)
{
    // With one channel asked for, slot 1 stays empty.
    const Generated one = Generate(500, 2e6, VDSL_SPACING, 5.0, 5461.0, 5461.0, 1);
    ASSERT_TRUE(one.m_made);
    EXPECT_NE(one.m_slots[0], nullptr);
    EXPECT_EQ(one.m_slots[1], nullptr);

    std::array<std::unique_ptr<SampleChannel>, 2> two;
    TraceCapture capture;
    // The array holds only two slots, so a request for five channels fills both and still
    // succeeds.
    EXPECT_TRUE(GenerateVdsl(500, two, 2e6, 5, VDSL_SPACING, 5.0, 5461.0, 5461.0));
    EXPECT_NE(two[0], nullptr);
    EXPECT_NE(two[1], nullptr);
}

#if !defined(__SANITIZE_ADDRESS__)
namespace {

size_t AddressSpaceInUse()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    // The first field of statm is the total program size in pages; multiplying by the page size
    // gives bytes.
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Exit status 0 when the generator, with little address space left, refuses as it should.
int GenerateWithoutMemory()
{
    Slots slots;
    slots[0] = SampleChannel::Create(10, 1.0);
    // Soft limit is current use plus 256 MiB, hard limit unlimited, so large allocations fail in
    // this process.
    const rlimit limit{AddressSpaceInUse() + (size_t{256} << 20), RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &limit);
    TraceCapture capture;
    // 600,000,000 samples at 10 kHz double once to 1,200,000,000, which still fits a 32-bit count,
    // whereas a second doubling (2.4e9) would not; 18.115942 us at 20 kHz is the 0.362319-sample
    // extension in the warning.
    const bool made = GenerateVdsl(600000000, slots, 10000.0, 2, VDSL_SPACING, 5.0, 5461.0, 5461.0);
    const bool reported = capture.Contains("Warning. Oversampling stopped after 1 doublings with ceWidth=0.362319\n") &&
                          capture.Contains("Error. Not enough memory to generate 1200000000 samples\n");
    // Exit code 0 only when the call failed, both slots are empty and both messages were traced.
    return !made && !slots[0] && !slots[1] && reported ? 0 : 1;
}

} // namespace

// With the address space capped the channels cannot be had: the failure is reported and no
// channel is left half made. 600,000,000 samples at 10 kHz would need five doublings, but
// a second one no longer fits a 32-bit count, so the doubling is cut short first.
TEST(GenerateVdslDeathTest, MemoryThatCannotBeHadLeavesNoChannels)
{
    // The statement runs in a child process, so the address-space limit never reaches the other
    // tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // _Exit skips destructors and exit handlers, so the exit status is exactly the returned value.
    EXPECT_EXIT(std::_Exit(GenerateWithoutMemory()), ::testing::ExitedWithCode(0), "");
}
#endif
