/*
 * Tests of FirFilter covering both designs (DesignKaiser through Kaiser and AllPass, and
 * DesignShortLowPass through HalfBand) and the fixed-point Filter with its optional filtered and
 * residual outputs, decimation, start offset and length limit. Results are checked against
 * tabulated Bessel values, ideal delayed tones, double-precision sums of the same integer taps,
 * and ReferenceFilter from the support header for exact agreement. OutputCount is checked to agree
 * with the count Filter produces. Refused arguments must leave both outputs null and write a
 * "Filter refused" trace.
 */
#include "FilterTestSupport.h"

#include "platform/Trace.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// A filter with taps of our choosing, to reach tap patterns the designs do not make.
FirFilter Custom(const std::vector<int16_t>& taps, int16_t centreHigh, double gain)
{
    // Fields are set directly instead of through a design, so tap counts of 7, 2 and 1 and a
    // negative upper centre part can be tested.
    FirFilter filter;
    filter.m_taps = static_cast<int16_t>(taps.size());
    filter.m_coefficients = std::make_unique<int16_t[]>(taps.size());
    std::copy(taps.begin(), taps.end(), filter.m_coefficients.get());
    filter.m_centreHigh = centreHigh;
    filter.m_gain = gain;
    return filter;
}

// EXPECT_TRUE rather than ASSERT_TRUE, because gtest's ASSERT macros only work in functions
// returning void.
std::unique_ptr<SampleChannel> FilteredOf(const FirFilter& filter, const SampleChannel& input, int decimation = 1,
                                          int start = 0, int maxLength = 0)
{
    std::unique_ptr<SampleChannel> out;
    EXPECT_TRUE(filter.Filter(&out, nullptr, input, decimation, start, maxLength));
    return out;
}

// skip must be below samples.size(), or the divisor is zero or wraps; every caller passes 0.
double Rms(const std::vector<int16_t>& samples, size_t skip)
{
    double sum = 0.0;
    for (size_t i = skip; i < samples.size(); ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(samples.size() - skip));
}

} // namespace

TEST(BesselI0, MatchesTabulatedValues)
{
    struct Case {
        double x;
        double expected;
    };
    // Abramowitz and Stegun, table 9.8 (I0 at 0, 1, 2, and I0(5), I0(10) from e^x times the tabulated e^-x I0).
    for (const Case& c : {Case{0.0, 1.0}, Case{1.0, 1.266065877752}, Case{-2.0, 2.279585302336},
                          Case{5.0, 27.239871823604}, Case{10.0, 2815.716628466}}) {
        // The tolerance is relative, 1e-10 of the expected value, so it scales from 1 at x = 0 to
        // about 2816 at x = 10.
        EXPECT_NEAR(BesselI0(c.x), c.expected, c.expected * 1e-10) << "x=" << c.x;
    }
}

TEST(FirFilterDesign, NewFilterHasNoTapsAndRefusesToFilter)
{
    FirFilter filter;
    EXPECT_EQ(filter.m_taps, 0);
    EXPECT_EQ(filter.m_centreHigh, 0);
    EXPECT_EQ(filter.m_gain, 0.0);
    auto input = MakeChannel(RandomSamples(200, 1000, 1));
    TraceCapture capture;
    // out starts out holding a channel, so the next checks show a refusal resets it to nullptr
    // rather than leaving it alone.
    std::unique_ptr<SampleChannel> out = SampleChannel::Create(3, 1.0);
    EXPECT_FALSE(filter.Filter(&out, nullptr, *input, 1, 0, 0));
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(capture.Contains("Filter refused"));
}

TEST(FirFilterDesign, IntegerDelayPutsFullScaleTimes256InTheSplitCentreTap)
{
    const FirFilter filter = AllPass(0.0);
    ASSERT_EQ(filter.m_taps, 63);
    // Every other tap sits on a zero of the sinc; the centre is limited to 32767 * 256.
    EXPECT_EQ(CentreTap(filter), 32767 * 256);
    EXPECT_GT(filter.m_centreHigh, 0);
    EXPECT_GE(filter.m_coefficients[31], 0);
    // The low part stays in 0..16383, so the rest of the 8388352 centre value is carried by
    // m_centreHigh times 16384.
    EXPECT_LT(filter.m_coefficients[31], 16384);
    for (int i = 0; i < 63; ++i) {
        if (i != 31) {
            EXPECT_EQ(filter.m_coefficients[i], 0) << "tap " << i;
        }
    }
    EXPECT_DOUBLE_EQ(filter.m_gain, 1.0 / 256.0);
}

TEST(FirFilterDesign, HalfSampleDelayStillSplitsTheCentreTap)
{
    const FirFilter filter = AllPass(0.5);
    EXPECT_NE(filter.m_centreHigh, 0);
    EXPECT_GT(CentreTap(filter), 32766);
    // The largest outer tap is the neighbour at t = +0.5, scaled to full scale.
    EXPECT_GE(filter.m_coefficients[32], 32766);
    for (int i = 0; i < 63; ++i) {
        if (i != 31) {
            EXPECT_LE(std::abs(filter.m_coefficients[i]), filter.m_coefficients[32]) << "tap " << i;
        }
    }
}

TEST(FirFilterDesign, ShortLowPassIsSymmetricWithZerosOnEvenOffsets)
{
    const FirFilter filter = HalfBand();
    // Gain 0.5 gives a divisor of 32768 / 0.5 / 64 = 1024.
    ASSERT_EQ(filter.m_taps, 17);
    EXPECT_EQ(filter.m_centreHigh, 0);
    EXPECT_DOUBLE_EQ(filter.m_gain, 0.5);
    EXPECT_EQ(filter.m_coefficients[8], 32767);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(filter.m_coefficients[i], filter.m_coefficients[16 - i]) << "tap " << i;
        // Offsets 2, 4, 6 and 8 from the centre at index 8 must be zero; odd offsets must not be.
        if ((8 - i) % 2 == 0) {
            EXPECT_EQ(filter.m_coefficients[i], 0) << "tap " << i;
        } else {
            EXPECT_NE(filter.m_coefficients[i], 0) << "tap " << i;
        }
    }
}

// Output k of the all-pass interpolator stands for the input at k + 31 + delay.
TEST(FirFilterDelay, ToneComesOutDelayedByCentrePlusFraction)
{
    const double omega = 2 * PI * 0.02;
    const double amplitude = 10000.0;
    const auto input = MakeChannel(Tone(2000, amplitude, omega, 0.3));
    for (double delay : {-0.5, -0.3, 0.0, 0.25, 0.5}) {
        const auto out = FilteredOf(AllPass(delay), *input);
        // 2000 inputs through 63 taps leave 1937 outputs.
        ASSERT_EQ(out->m_count, 2000 - 63);
        double worst = 0.0;
        for (int32_t k = 0; k < out->m_count; ++k) {
            const double ideal = amplitude * std::cos(omega * (k + 31 + delay) + 0.3);
            worst = std::max(worst, std::fabs(out->m_samples[k] - ideal));
        }
        // A delay wrong by 0.05 samples would be off by 63 at this frequency.
        EXPECT_LT(worst, 0.002 * amplitude + 2) << "delay " << delay;
    }
}

TEST(FirFilterDelay, IntegerDelayReturnsAConstantWithinOneUnit)
{
    const FirFilter filter = AllPass(0.0);
    // -32768 is included because the output clamps to -32767, so the filtered value is compared
    // with the clamped value.
    for (int value : {0, 1, -1, 7, 1000, -20000, 32767, -32767, -32768}) {
        const auto input = MakeChannel(std::vector<int16_t>(100, static_cast<int16_t>(value)));
        std::unique_ptr<SampleChannel> filtered, residual;
        ASSERT_TRUE(filter.Filter(&filtered, &residual, *input, 1, 0, 0));
        // 100 inputs minus 63 taps leave 37 outputs.
        ASSERT_EQ(filtered->m_count, 37);
        for (int32_t k = 0; k < filtered->m_count; ++k) {
            EXPECT_LE(std::abs(filtered->m_samples[k] - std::clamp(value, -32767, 32767)), 1) << value;
            // The residual is the centre input minus the filtered value, so for a constant it
            // stays within one unit of zero.
            EXPECT_LE(std::abs(residual->m_samples[k]), 1) << value;
        }
    }
}

// Passband gain near 1, stopband gain near 0, for the designs the edges select.
TEST(FirFilterDesign, ResponseFollowsTheEdges)
{
    struct Case {
        const char* name;
        std::function<FirFilter()> design;
        std::vector<double> passOmegas;
        std::vector<double> stopOmegas;
    };
    // Test frequencies are in radians per sample and kept away from the edges, where the gain is
    // between pass and stop.
    const std::vector<Case> cases = {
        {"all-pass", [] { return AllPass(0.3); }, {0.0, 0.5, 1.5, 2.5}, {}},
        {"low-pass pi/2", [] { return Kaiser(PI / 2, 0.0, 5.0, 0.0); }, {0.0, 0.3, 1.2}, {2.0, 2.8, PI}},
        {"high-pass pi/2", [] { return Kaiser(0.0, PI / 2, 5.0, 0.0); }, {2.0, 2.8, PI}, {0.0, 0.3, 1.2}},
        {"high-pass pi/4", [] { return Kaiser(0.0, PI / 4, 5.0, 0.0); }, {1.2, 2.0, PI}, {0.0, 0.2}},
        {"band-stop", [] { return Kaiser(PI / 4, 3 * PI / 4, 5.0, 0.0); }, {0.0, 0.3, 2.8, PI}, {1.4, 1.7}},
        {"half-band", HalfBand, {0.0, 0.3, 0.6}, {2.6, 3.0, PI}},
    };
    for (const Case& c : cases) {
        const FirFilter filter = c.design();
        // No samples are skipped, because every output comes from a full window: the output count
        // is the input count less the tap count.
        auto gain = [&](double omega) {
            const std::vector<int16_t> tone = Tone(3000, 8000.0, omega, 0.1);
            const auto out = FilteredOf(filter, *MakeChannel(tone));
            return Rms(Samples(*out), 0) / Rms(tone, 0);
        };
        for (double omega : c.passOmegas)
            EXPECT_NEAR(gain(omega), 1.0, 0.02) << c.name << " pass " << omega;
        for (double omega : c.stopOmegas)
            EXPECT_LT(gain(omega), 0.02) << c.name << " stop " << omega;
    }
}

// Against the same integer taps applied in double precision: the fixed-point sum loses less
// than one unit per product before the division, the division truncates, so every output is
// within 1 + 63 / divisor units of the exact value.
TEST(FirFilterArithmetic, StaysWithinOneUnitOfDoublePrecision)
{
    const std::vector<int16_t> samples = RandomSamples(5000, 12000, 7);
    const auto input = MakeChannel(samples);
    for (double delay : {0.0, 0.37, -0.21}) {
        const FirFilter filter = AllPass(delay);
        // trunc matches the int64 cast in the filter; with AllPass(0.0)'s gain of 1/256 the
        // divisor is 131072, so the bound is just over one unit.
        const double divisor = std::trunc(32768.0 / filter.m_gain / 64.0);
        const auto out = FilteredOf(filter, *input);
        for (int32_t k = 0; k < out->m_count; ++k) {
            // The centre sample at k + 31 is weighted by the whole centre tap, both parts
            // together, and the loop below skips t = 31 so it is not counted twice.
            double exact = static_cast<double>(samples[k + 31]) * CentreTap(filter);
            for (int t = 0; t < 63; ++t) {
                if (t != 31)
                    exact += static_cast<double>(samples[k + t]) * filter.m_coefficients[t];
            }
            // The factor 64 undoes the right shift by 6 applied to each product in fixed point.
            exact /= 64.0 * divisor;
            ASSERT_NEAR(out->m_samples[k], std::clamp(exact, -32767.0, 32767.0), 1.0 + 63.0 / divisor)
                << "delay " << delay << " k " << k;
        }
    }
}

// The blocked, vectorised filtering gives exactly the plain arithmetic, for every design,
// decimation and output count around the vector and block sizes, full-scale input included.
TEST(FirFilterArithmetic, EqualsThePlainScalarFilterExactly)
{
    struct Design {
        const char* name;
        FirFilter filter;
    };
    std::vector<Design> designs;
    designs.push_back({"delay 0", AllPass(0.0)});
    designs.push_back({"delay 0.37", AllPass(0.37)});
    designs.push_back({"delay -0.21", AllPass(-0.21)});
    designs.push_back({"band-stop", Kaiser(PI / 4, 3 * PI / 4, 5.0, 0.1)});
    designs.push_back({"half-band", HalfBand()});
    // These taps carry no design, so the gains are chosen freely: 0.02 and 1/256 give divisors of
    // 25600 and 131072.
    designs.push_back({"four non-zero taps", Custom({1000, 0, -2000, 16000, 0, 32767, 5}, 3, 0.02)});
    designs.push_back({"two taps", Custom({32767, -32767}, 0, 1.0)});
    designs.push_back({"one tap", Custom({-32767}, -512, 1.0 / 256)});
    for (const Design& design : designs) {
        for (int decimation : {1, 2, 3, 7, 64}) {
            for (int32_t count : {1, 2, 3, 11, 13, 15, 1023, 1024, 1025, 2049}) {
                for (int start : {0, 5}) {
                    const int taps = design.filter.m_taps;
                    const std::vector<int16_t> samples =
                        RandomSamples(static_cast<size_t>(start + taps + count * decimation), 32767, static_cast<unsigned>(count));
                    const auto input = MakeChannel(samples);
                    std::unique_ptr<SampleChannel> filtered, residual;
                    ASSERT_TRUE(design.filter.Filter(&filtered, &residual, *input, decimation, start, 0));
                    SCOPED_TRACE(std::string(design.name) + " decimation " + std::to_string(decimation) + " count " +
                                 std::to_string(count) + " start " + std::to_string(start));
                    // Only at start 0 is the output count pinned here; at start 5 the reference
                    // runs over whatever count Filter made, and its at() would throw if that count
                    // read past the input.
                    if (start == 0) {
                        ASSERT_EQ(filtered->m_count, count);
                    }
                    EXPECT_EQ(Samples(*filtered), ReferenceFilter(design.filter, samples, decimation, start, filtered->m_count, false));
                    EXPECT_EQ(Samples(*residual), ReferenceFilter(design.filter, samples, decimation, start, residual->m_count, true));
                }
            }
        }
    }
}

TEST(FirFilterOutput, CountsAndRates)
{
    struct Case {
        int taps;
        int32_t inputCount;
        int decimation;
        int start;
        int maxLength;
        int32_t expected;
    };
    // maxLength limits how far into the input is read: 80 leaves 80 - 63 = 17 outputs, and start
    // 20 with limit 50 and decimation 3 leaves 5.
    const Case cases[] = {
        {17, 100, 2, 0, 0, 41},       // (n - 17) / 2
        {17, 101, 2, 0, 0, 42},
        {63, 100, 1, 0, 0, 37},       // 63 samples fewer than the input
        {63, 100, 1, 0, 200, 37},     // a limit beyond the input is no limit
        {63, 100, 1, 0, -5, 37},
        {63, 100, 1, 0, 80, 17},
        {63, 100, 1, 10, 0, 28},      // a later start reads no further than the end
        {63, 100, 1, 37, 0, 1},
        {63, 100, 1, 38, 0, 0},
        {17, 100, 3, 20, 50, 5},
        {63, 63, 1, 0, 0, 0},
        {63, 64, 1, 0, 0, 1},
        {17, 16, 1, 0, 0, 0},         // shorter than the filter
        {17, 0, 2, 0, 0, 0},          // no samples at all
        {17, 1, 1, 0, 0, 0},
        {17, 100, 84, 0, 0, 0},       // a decimation that leaves nothing
        {17, 100, 83, 0, 0, 1},
        {63, 100, INT_MAX, 0, 0, 0},
        {63, 200, 1, INT_MAX - 10, 0, 0},
    };
    for (const Case& c : cases) {
        const FirFilter filter = c.taps == 17 ? HalfBand() : AllPass(0.0);
        const auto input = MakeChannel(RandomSamples(static_cast<size_t>(c.inputCount), 30000, 3), 96000.0);
        std::unique_ptr<SampleChannel> filtered, residual;
        ASSERT_TRUE(filter.Filter(&filtered, &residual, *input, c.decimation, c.start, c.maxLength));
        for (const auto* out : {filtered.get(), residual.get()}) {
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(out->m_count, c.expected) << c.taps << " taps, n " << c.inputCount << ", decimation " << c.decimation
                                                << ", start " << c.start << ", maxLength " << c.maxLength;
            // Both outputs carry the input rate divided by the decimation, even where no samples
            // are left.
            EXPECT_DOUBLE_EQ(out->m_sampleRate, 96000.0 / c.decimation);
        }
        // OutputCount must predict the count without filtering, for every case including the
        // INT_MAX ones.
        EXPECT_EQ(filter.OutputCount(*input, c.decimation, c.start, c.maxLength), c.expected);
    }
}

TEST(FirFilterOutput, MakesOnlyTheRequestedOutputs)
{
    const FirFilter filter = HalfBand();
    const std::vector<int16_t> samples = RandomSamples(300, 20000, 11);
    const auto input = MakeChannel(samples);
    std::unique_ptr<SampleChannel> both, residual, residualOnly;
    ASSERT_TRUE(filter.Filter(&both, &residual, *input, 2, 0, 0));
    // Asking only for the residual must give the same samples as asking for both; asking for
    // neither still succeeds.
    ASSERT_TRUE(filter.Filter(nullptr, &residualOnly, *input, 2, 0, 0));
    EXPECT_EQ(Samples(*residualOnly), Samples(*residual));
    EXPECT_TRUE(filter.Filter(nullptr, nullptr, *input, 2, 0, 0));
}

// Without clamping, filtered plus residual gives back the input sample at the centre tap.
TEST(FirFilterOutput, ResidualCompletesTheCentreSample)
{
    // An amplitude of 8000 keeps both outputs far from the clamp, so the sum is exact.
    const std::vector<int16_t> samples = RandomSamples(700, 8000, 5);
    const auto input = MakeChannel(samples);
    for (int decimation : {1, 2, 5}) {
        for (const FirFilter& filter : {HalfBand(), AllPass(0.4)}) {
            std::unique_ptr<SampleChannel> filtered, residual;
            ASSERT_TRUE(filter.Filter(&filtered, &residual, *input, decimation, 3, 0));
            const int centre = (filter.m_taps - 1) / 2;
            for (int32_t k = 0; k < filtered->m_count; ++k)
                ASSERT_EQ(filtered->m_samples[k] + residual->m_samples[k], samples[3 + k * decimation + centre]) << k;
        }
    }
}

// The half-band filter passes a low tone into the filtered output and leaves a high one in
// the residual.
TEST(FirFilterOutput, ResidualHoldsWhatTheFilterStops)
{
    const FirFilter filter = HalfBand();
    const std::vector<int16_t> low = Tone(4000, 9000.0, 0.2);
    const std::vector<int16_t> high = Tone(4000, 9000.0, 2.9);
    // Frequency 0.2 lies in the half-band's passband and 2.9 in its stopband, matching the lists
    // in ResponseFollowsTheEdges.
    for (const auto& [tone, lowPasses] : {std::pair{low, true}, std::pair{high, false}}) {
        std::unique_ptr<SampleChannel> filtered, residual;
        ASSERT_TRUE(filter.Filter(&filtered, &residual, *MakeChannel(tone), 1, 0, 0));
        const double passed = Rms(Samples(*filtered), 0) / Rms(tone, 0);
        const double left = Rms(Samples(*residual), 0) / Rms(tone, 0);
        EXPECT_NEAR(lowPasses ? passed : left, 1.0, 0.02);
        EXPECT_LT(lowPasses ? left : passed, 0.02);
    }
}

TEST(FirFilterOutput, RefusesArgumentsWithoutMeaning)
{
    const FirFilter filter = AllPass(0.0);
    const auto input = MakeChannel(RandomSamples(200, 1000, 2));
    struct Case {
        int decimation;
        int start;
    };
    // Decimation 0, a negative decimation, a negative start and INT_MIN are all refused.
    for (const Case& c : {Case{0, 0}, Case{-2, 0}, Case{1, -1}, Case{INT_MIN, 0}}) {
        TraceCapture capture;
        std::unique_ptr<SampleChannel> filtered, residual;
        EXPECT_FALSE(filter.Filter(&filtered, &residual, *input, c.decimation, c.start, 0));
        EXPECT_EQ(filtered, nullptr);
        EXPECT_EQ(residual, nullptr);
        EXPECT_EQ(filter.OutputCount(*input, c.decimation, c.start, 0), 0);
        EXPECT_TRUE(capture.Contains("Filter refused")) << c.decimation << " " << c.start;
    }
}

// Design arguments that make no filter still leave a filter that cannot misbehave.
TEST(FirFilterDesign, DegenerateArgumentsGiveNoUndefinedTaps)
{
    const auto input = MakeChannel(RandomSamples(200, 30000, 4));
    // Both edges at 0 select no band, so every tap is zero and the gain is 0.
    const FirFilter noEdges = Kaiser(0.0, 0.0, 5.0, 0.0);
    for (int i = 0; i < 63; ++i)
        EXPECT_EQ(noEdges.m_coefficients[i], 0);
    std::unique_ptr<SampleChannel> out;
    {
        TraceCapture capture;
        EXPECT_FALSE(noEdges.Filter(&out, nullptr, *input, 1, 0, 0)); // gain 0: nothing to divide by
    }
    const FirFilter notANumber = Kaiser(PI, 0.0, NAN, NAN);
    EXPECT_EQ(notANumber.m_taps, 63);
    // NaN design arguments still give 63 taps; Filter may refuse or succeed, but if it succeeds
    // every output must lie within the clamp range.
    if (notANumber.Filter(&out, nullptr, *input, 1, 0, 0)) {
        for (int32_t k = 0; k < out->m_count; ++k)
            EXPECT_LE(std::abs(out->m_samples[k]), 32767);
    }
}
