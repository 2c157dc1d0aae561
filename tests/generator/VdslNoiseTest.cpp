// The samples of the synthetic xDSL generator: the fixed random sequence, 16-bit wrap-around,
// and cyclic extensions that repeat one symbol width later.
#include "GeneratorTestSupport.h"

#include "generator/VdslGenerator.h"
#include "platform/Trace.h"
#include "symbol/FirFilter.h"

#include <gtest/gtest.h>

#include <numbers>
#include <utility>

namespace {

constexpr double VDSL_SPACING = 4312.5;
constexpr double EXTENSION = 5.0;
// At 2208 kHz a symbol is exactly 512 samples and its extension 40: copies are whole-sample
// shifts, equal to the noise one symbol earlier within one unit.
constexpr double WHOLE_RATE = 2208000.0;
constexpr int WHOLE_WIDTH = 512;
constexpr int WHOLE_REPEAT = 552;

Slots Generate(int count, double rate, double vdslPeak, double otherPeak)
{
    Slots slots;
    TraceCapture quiet;
    EXPECT_TRUE(GenerateVdsl(count, slots, rate, 2, VDSL_SPACING, EXTENSION, vdslPeak, otherPeak));
    return slots;
}

// The xDSL noise of one channel with its cyclic extensions, the plain way: a whole delayed
// channel, then every extended symbol's copies taken from it. Only for rates that need no
// doubling.
std::vector<int16_t> ReferenceXdsl(const std::vector<int>& random, size_t first, int32_t n, double rate, double peak)
{
    auto noise = SampleChannel::Create(n, rate);
    for (int32_t j = 0; j < n; ++j)
        noise->m_samples[j] = Wrap16(NoiseLevel(random[first + static_cast<size_t>(j)], peak));
    std::vector<int16_t> out = Samples(*noise);

    const double ceWidth = EXTENSION / VDSL_SPACING / 64.0 * rate;
    const double symRepeat = rate / (VDSL_SPACING * 64.0 / (EXTENSION + 64.0));
    const double symWidth = symRepeat - ceWidth;
    int ioffset = static_cast<int>(symWidth + 0.5);
    FirFilter delay;
    delay.DesignKaiser(std::numbers::pi, 0.0, 5.0, -(symWidth - ioffset));
    ioffset += 31;
    std::unique_ptr<SampleChannel> delayed;
    EXPECT_TRUE(delay.Filter(&delayed, nullptr, *noise, 1, 0, 0));

    const int limit = static_cast<int>(n - 2 * symRepeat);
    if (limit > 0) {
        double p = 1.25 * symRepeat;
        int to = 0;
        do {
            const int from = static_cast<int>(p + symWidth);
            p += symRepeat;
            to = static_cast<int>(p);
            for (int j = from; j < to; ++j) {
                if (j < n && j - ioffset >= 0 && j - ioffset < delayed->m_count)
                    out[static_cast<size_t>(j)] = delayed->m_samples[j - ioffset];
            }
        } while (to < limit);
    }
    return out;
}

// Runs of at least three samples that equal, within one unit, the sample `lag` earlier:
// (start, length) each.
std::vector<std::pair<int, int>> RepeatedRuns(const std::vector<int16_t>& samples, int lag)
{
    std::vector<std::pair<int, int>> runs;
    int start = -1;
    for (int j = lag; j <= static_cast<int>(samples.size()); ++j) {
        const bool repeats = j < static_cast<int>(samples.size()) &&
                             std::abs(samples[static_cast<size_t>(j)] - samples[static_cast<size_t>(j - lag)]) <= 1;
        if (repeats && start < 0)
            start = j;
        if (!repeats && start >= 0) {
            if (j - start >= 3)
                runs.emplace_back(start, j - start);
            start = -1;
        }
    }
    return runs;
}

// Normalised correlation of each listed sample with the one `lag` earlier.
double Correlation(const std::vector<int16_t>& samples, const std::vector<int>& positions, int lag)
{
    double product = 0.0, later = 0.0, earlier = 0.0;
    for (int j : positions) {
        const double a = samples[static_cast<size_t>(j)];
        const double b = samples[static_cast<size_t>(j - lag)];
        product += a * b;
        later += a * a;
        earlier += b * b;
    }
    return product / std::sqrt(later * earlier);
}

} // namespace

// Channel 0's xDSL noise, channel 0's other noise, channel 1's xDSL noise, channel 1's other
// noise, in that order from one sequence; the two parts add with 16-bit wrap-around. 1000
// samples at 2 MS/s hold no complete cyclic extension, so every sample is plain noise.
TEST(GenerateVdsl, NoiseFollowsTheFixedSequenceInOrder)
{
    struct Case {
        double vdslPeak;
        double otherPeak;
    };
    const int32_t n = 1000;
    const std::vector<int> random = RandomSequence(4 * n);
    for (const Case& c : {Case{32768.0, 0.0}, Case{0.0, 32768.0}, Case{5461.0, 5461.0}, Case{32768.0, 32768.0}}) {
        const Slots slots = Generate(n, 2000000.0, c.vdslPeak, c.otherPeak);
        int wrapped = 0;
        for (int channel = 0; channel < 2; ++channel) {
            ASSERT_EQ(slots[channel]->m_count, n);
            const size_t xdsl = static_cast<size_t>(2 * channel * n);
            const size_t other = xdsl + static_cast<size_t>(n);
            for (int32_t j = 0; j < n; ++j) {
                const int sum = NoiseLevel(random[xdsl + static_cast<size_t>(j)], c.vdslPeak) +
                                NoiseLevel(random[other + static_cast<size_t>(j)], c.otherPeak);
                wrapped += sum != Wrap16(sum);
                ASSERT_EQ(slots[channel]->m_samples[j], Wrap16(sum)) << channel << " " << j << " " << c.vdslPeak;
            }
        }
        // Full-scale noise on both parts must have crossed the 16-bit range somewhere.
        EXPECT_EQ(wrapped > 0, c.vdslPeak + c.otherPeak > 32768.0);
    }
}

TEST(GenerateVdsl, SameArgumentsGiveTheSameSamples)
{
    for (double rate : {2000000.0, 10000.0}) {
        const Slots first = Generate(20000, rate, 5461.0, 5461.0);
        const Slots second = Generate(20000, rate, 5461.0, 5461.0);
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ(Samples(*first[channel]), Samples(*second[channel])) << rate;
        EXPECT_NE(Samples(*first[0]), Samples(*first[1])) << rate;
    }
}

// Against the plain whole-channel construction: around two extended symbols, one sample
// into the first extension, part of it, all of it, longer recordings at whole and fractional
// symbol widths, and a rate barely above three samples of extension, where every symbol's
// filter reaches back into the previous extension.
TEST(GenerateVdsl, ExtensionsAreTheDelayedNoiseOfTheirSymbolStart)
{
    struct Case {
        double rate;
        int32_t count;
    };
    for (const Case& c : {Case{WHOLE_RATE, 40}, Case{WHOLE_RATE, 1104}, Case{WHOLE_RATE, 1105}, Case{WHOLE_RATE, 1203},
                          Case{WHOLE_RATE, 1220}, Case{WHOLE_RATE, 1242}, Case{WHOLE_RATE, 5000},
                          Case{2000000.0, 60001}, Case{2001000.0, 30000}, Case{170000.0, 3001}}) {
        const std::vector<int> random = RandomSequence(4 * static_cast<size_t>(c.count));
        const Slots slots = Generate(c.count, c.rate, 12000.0, 0.0);
        for (int channel = 0; channel < 2; ++channel) {
            const size_t first = static_cast<size_t>(2 * channel * c.count);
            EXPECT_EQ(Samples(*slots[channel]), ReferenceXdsl(random, first, c.count, c.rate, 12000.0))
                << c.rate << " " << c.count << " channel " << channel;
        }
    }
}

// At whole-sample symbol widths the copies show directly: no recording of at most two
// extended symbols has one, and the first starts 1.25 extended symbols plus one symbol
// width in (690 + 512), then one every extended symbol, each 40 samples long.
TEST(GenerateVdsl, FirstExtensionStartsOneAndAQuarterSymbolsIn)
{
    struct Case {
        int32_t count;
        std::vector<std::pair<int, int>> runs;
    };
    const int first = WHOLE_REPEAT * 5 / 4 + WHOLE_WIDTH;
    std::vector<std::pair<int, int>> six;
    for (int k = 0; k < 6; ++k)
        six.emplace_back(first + k * WHOLE_REPEAT, 40);
    for (const Case& c : {Case{2 * WHOLE_REPEAT, {}}, Case{1220, {{first, 1220 - first}}}, Case{1242, {{first, 40}}},
                          Case{5000, six}}) {
        const Slots slots = Generate(c.count, WHOLE_RATE, 32768.0, 0.0);
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ(RepeatedRuns(Samples(*slots[channel]), WHOLE_WIDTH), c.runs) << c.count << " " << channel;
    }
}

// At 2 MS/s a symbol is 463.77 samples: the copies are interpolated, so each extension sample
// correlates strongly with the sample 464 earlier, and nothing else does.
TEST(GenerateVdsl, ExtensionsCorrelateAtTheSymbolWidthOnly)
{
    const double symRepeat = 500.0;
    const double symWidth = symRepeat - EXTENSION / VDSL_SPACING / 64.0 * 2000000.0;
    const int32_t n = 200000;
    const Slots slots = Generate(n, 2000000.0, 16000.0, 0.0);
    std::vector<int> extension, elsewhere;
    for (double p = 1.25 * symRepeat; p + 2 * symRepeat < n; p += symRepeat) {
        for (int j = static_cast<int>(p + symWidth); j < static_cast<int>(p + symRepeat); ++j)
            extension.push_back(j);
        for (int j = static_cast<int>(p + 100); j < static_cast<int>(p + 400); ++j)
            elsewhere.push_back(j);
    }
    for (int channel = 0; channel < 2; ++channel) {
        const std::vector<int16_t> samples = Samples(*slots[channel]);
        EXPECT_GT(Correlation(samples, extension, 464), 0.85) << channel;
        EXPECT_LT(std::abs(Correlation(samples, elsewhere, 464)), 0.05) << channel;
        for (int lag : {458, 470, 500, 232})
            EXPECT_LT(std::abs(Correlation(samples, extension, lag)), 0.1) << channel << " lag " << lag;
    }
}
