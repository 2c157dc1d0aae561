#include "FftReference.h"
#include "platform/Trace.h"
#include "spectral/Fft.h"
#include "spectral/FftKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

std::vector<float> RandomPoints(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> sample(-32768.0f, 32767.0f);
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::vector<float> data(2 * n);
    for (size_t i = 0; i < data.size(); ++i) {
        // Mostly 16-bit-like samples, with a share of widely scaled values so that the
        // roundings of the products matter in every lane.
        data[i] = i % 5 == 0 ? std::ldexp(sample(random), exponent(random)) : sample(random);
    }
    return data;
}

std::vector<float> RandomWindow(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> weight(0.0f, 1.0f);
    std::vector<float> window(n);
    for (float& w : window)
        w = weight(random);
    return window;
}

// Index of the first float whose bits differ, or -1. Two NaNs count as equal: which of two
// NaN operands an addition passes on is not fixed (the compiler may commute it), so a NaN's
// sign and payload carry no meaning.
long FirstBitDifference(const std::vector<float>& expected, const std::vector<float>& actual)
{
    for (size_t i = 0; i < expected.size(); ++i) {
        if (std::isnan(expected[i]) && std::isnan(actual[i]))
            continue;
        if (std::memcmp(&expected[i], &actual[i], sizeof(float)) != 0)
            return static_cast<long>(i);
    }
    return -1;
}

void ExpectSameBits(const std::vector<float>& input, FftIsa isa, const float* window)
{
    const size_t n = input.size() / 2;
    std::vector<float> expected = input;
    ReferenceFft(expected.data(), n, window);
    std::vector<float> actual = input;
    FftWithIsa(isa, actual.data(), n, window);
    const long at = FirstBitDifference(expected, actual);
    EXPECT_EQ(at, -1) << "n = " << n << (window ? " windowed" : "") << ", first difference at float " << at
                      << ": expected " << expected[static_cast<size_t>(at < 0 ? 0 : at)] << ", got "
                      << actual[static_cast<size_t>(at < 0 ? 0 : at)];
}

const FftIsa ALL_ISAS[] = {FftIsa::Portable, FftIsa::Sse2, FftIsa::Avx, FftIsa::Avx512};

class FftBitExact : public testing::TestWithParam<std::tuple<FftIsa, size_t>> {};

} // namespace

// Every kernel set, at lengths from the trivial ones through the cached twiddle tables up to
// a length whose top stages compute their twiddles per transform (2^18). The vector sets
// reorder on tiles of 8 x 8 points from 64 points on (one tile its own partner), trade two
// tiles from 256 on, and run stages over the whole array beyond 2048.
TEST_P(FftBitExact, MatchesTheReferenceButterflyToTheBit)
{
    const auto [isa, n] = GetParam();
    if (!FftIsaSupported(isa))
        GTEST_SKIP() << FftIsaName(isa) << " is not available on this machine";
    const std::vector<float> input = RandomPoints(n, static_cast<unsigned>(n) + 17);
    const std::vector<float> window = RandomWindow(n, static_cast<unsigned>(n) + 5);
    ExpectSameBits(input, isa, nullptr);
    ExpectSameBits(input, isa, window.data());
}

INSTANTIATE_TEST_SUITE_P(Lengths, FftBitExact,
                         testing::Combine(testing::ValuesIn(ALL_ISAS),
                                          testing::Values(1, 2, 4, 8, 16, 32, 64, 128, 256, 1024, 2048, 4096,
                                                          8192, 32768, 65536, 262144)),
                         [](const testing::TestParamInfo<FftBitExact::ParamType>& info) {
                             return std::string(FftIsaName(std::get<0>(info.param))) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

// Short transforms, where each output depends on few inputs, fed mostly with zeros of both
// signs, some extreme finite values and a few infinities and NaNs: every kernel set must give
// the reference's signed zeros, overflows and infinities. From 64 points on the vector sets
// take their tiled path, whose offset-0 butterflies work in single precision; there the
// infinities are rarer, so that not every output is NaN.
TEST(Fft, SignedZerosInfinitiesAndExtremesComeOutAsFromTheReferenceButterfly)
{
    struct Case {
        size_t n;
        int rarePerMille;
    };
    const Case cases[] = {{2, 30}, {8, 30}, {16, 30}, {64, 4}, {256, 1}};
    const float inf = std::numeric_limits<float>::infinity();
    const float rare[] = {inf, -inf, std::numeric_limits<float>::quiet_NaN()};
    const float common[] = {0.0f, -0.0f, 0.0f, -0.0f, std::numeric_limits<float>::denorm_min(), -1e-40f,
                            3e38f, -3e38f, 1.0f, -1.0f, 12345.0f};
    std::mt19937 random(11);
    std::uniform_int_distribution<size_t> pickCommon(0, std::size(common) - 1);
    std::uniform_int_distribution<size_t> pickRare(0, std::size(rare) - 1);
    std::uniform_int_distribution<int> perMille(0, 999);
    for (const Case& c : cases) {
        const size_t n = c.n;
        for (int trial = 0; trial < 2000; ++trial) {
            std::vector<float> input(2 * n);
            for (float& value : input)
                value = perMille(random) < c.rarePerMille ? rare[pickRare(random)] : common[pickCommon(random)];
            for (FftIsa isa : ALL_ISAS) {
                if (!FftIsaSupported(isa))
                    continue;
                SCOPED_TRACE(FftIsaName(isa));
                ExpectSameBits(input, isa, nullptr);
                if (HasFailure())
                    return;
            }
        }
    }
}

TEST(Fft, UsesTheFastestKernelsOfThisMachine)
{
    const std::vector<float> input = RandomPoints(512, 3);
    std::vector<float> expected = input;
    FftWithIsa(BestFftIsa(), expected.data(), 512, nullptr);
    std::vector<float> actual = input;
    Fft(actual.data(), 512, nullptr);
    EXPECT_EQ(FirstBitDifference(expected, actual), -1);
    EXPECT_TRUE(FftIsaSupported(BestFftIsa()));
}

// One point is its own transform (only the window applies); zero points are nothing to do.
TEST(Fft, OnePointIsOnlyWindowedAndZeroPointsTouchNothing)
{
    struct Case {
        size_t n;
        float re, im;
    };
    for (const Case& c : {Case{1, 1.5f, -2.5f}, Case{0, 3.0f, -5.0f}}) {
        float data[2] = {3.0f, -5.0f};
        const float window[1] = {0.5f};
        Fft(data, c.n, window);
        EXPECT_EQ(data[0], c.re) << c.n;
        EXPECT_EQ(data[1], c.im) << c.n;
    }
}

// A length that is no power of two has no transform here: the points stay as they are (and
// nothing past them is touched), and the error line says why.
TEST(Fft, ALengthThatIsNoPowerOfTwoLeavesThePointsAsTheyAre)
{
    const float guard = 12345.0f;
    for (size_t n : {size_t{3}, size_t{96}, size_t{3000}}) {
        for (FftIsa isa : ALL_ISAS) {
            if (!FftIsaSupported(isa))
                continue;
            std::vector<float> data = RandomPoints(n, 9);
            data.resize(2 * n + 64, guard);
            const std::vector<float> before = data;
            TraceCapture capture;
            FftWithIsa(isa, data.data(), n, nullptr);
            EXPECT_EQ(FirstBitDifference(before, data), -1) << FftIsaName(isa) << ", n = " << n;
            EXPECT_EQ(capture.Text(), "Error: FFT length " + std::to_string(n) + " is not a power of two\n");
        }
    }
}

TEST(Fft, AllOnesGiveTheUnscaledSumInBinZeroOnly)
{
    for (size_t n : {size_t{2}, size_t{8}, size_t{1024}}) {
        std::vector<float> data(2 * n);
        for (size_t k = 0; k < n; ++k)
            data[2 * k] = 1.0f;
        Fft(data.data(), n, nullptr);
        EXPECT_EQ(data[0], static_cast<float>(n));
        EXPECT_EQ(data[1], 0.0f);
        for (size_t i = 2; i < data.size(); ++i)
            ASSERT_EQ(data[i], 0.0f) << "n = " << n << ", float " << i;
    }
}

// The forward sign: e^(+2 pi i k0 j/n) is a positive frequency and lands in bin k0, its
// conjugate in bin n - k0 (the negative half).
TEST(Fft, AToneLandsInItsBinWithTheForwardSign)
{
    struct Case {
        size_t n;
        long k0; // signed bin of the tone
        size_t bin;
    };
    const Case cases[] = {{64, 5, 5}, {64, -5, 59}, {1024, 100, 100}, {1024, -1, 1023}, {8, 4, 4}};
    for (const Case& c : cases) {
        std::vector<float> data(2 * c.n);
        for (size_t j = 0; j < c.n; ++j) {
            const double phase = 2.0 * std::numbers::pi * static_cast<double>(c.k0) * static_cast<double>(j) /
                                 static_cast<double>(c.n);
            data[2 * j] = static_cast<float>(std::cos(phase));
            data[2 * j + 1] = static_cast<float>(std::sin(phase));
        }
        Fft(data.data(), c.n, nullptr);
        for (size_t k = 0; k < c.n; ++k) {
            const double magnitude = std::abs(std::complex<double>(data[2 * k], data[2 * k + 1]));
            if (k == c.bin)
                EXPECT_NEAR(magnitude, static_cast<double>(c.n), 1e-3 * static_cast<double>(c.n)) << "k0 = " << c.k0;
            else
                ASSERT_LT(magnitude, 1e-3 * static_cast<double>(c.n)) << "k0 = " << c.k0 << ", bin " << k;
        }
        // Phase 0 at j = 0: the peak is real and positive, not conjugated or negated.
        EXPECT_GT(data[2 * c.bin], 0.9f * static_cast<float>(c.n)) << "k0 = " << c.k0;
    }
}

TEST(MakeFftWindow, WithoutFlatTopOrShorteningIsTheSymmetricHannWindow)
{
    TraceCapture capture;
    const auto window = MakeFftWindow(8, 0, 0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(capture.Text(), "FFT Len = 8 shorten = 0 flatTop = 0 tapers = 4\n");
    for (int k = 0; k < 8; ++k) {
        const float hann = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * k / 7));
        EXPECT_EQ(window[k], hann) << k;
        EXPECT_EQ(window[k], window[7 - k]) << k;
        EXPECT_LT(window[k], 1.0f);
    }
    EXPECT_EQ(window[0], 0.0f);
    EXPECT_EQ(window[7], 0.0f);
}

TEST(MakeFftWindow, FlatTopAndShorteningPlaceOnesAndZeros)
{
    TraceCapture capture;
    const auto window = MakeFftWindow(16, 4, 4);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(capture.Text(), "FFT Len = 16 shorten = 4 flatTop = 4 tapers = 4\n");
    for (int k : {0, 1, 2, 13, 14, 15})
        EXPECT_EQ(window[k], 0.0f) << k;
    for (int k = 6; k <= 9; ++k)
        EXPECT_EQ(window[k], 1.0f) << k;
    // The tapers are the rising half of a Hann window of 8 points and its mirror image.
    for (int i = 0; i < 4; ++i) {
        const float hann = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / 7));
        EXPECT_EQ(window[2 + i], hann) << i;
        EXPECT_EQ(window[13 - i], hann) << i;
    }
    EXPECT_GT(window[5], window[4]);
    EXPECT_LT(window[5], 1.0f);
}

TEST(MakeFftWindow, RefusesInvalidParametersWithTheErrorLine)
{
    struct Case {
        int length, flatTop, shorten;
    };
    const Case cases[] = {
        {16, 8, 8},  // flatTop + shorten = length
        {15, 0, 0},  // odd length
        {16, 3, 0},  // odd flat top
        {16, 0, 5},  // odd shortening
        {0, 0, 0},   // nothing to build
        {16, 0, -2}, // would write before the array
        {16, -4, 0}, // would write taper points past the flat top's place
    };
    for (const Case& c : cases) {
        TraceCapture capture;
        EXPECT_EQ(MakeFftWindow(c.length, c.flatTop, c.shorten), nullptr)
            << c.length << " " << c.flatTop << " " << c.shorten;
        EXPECT_EQ(capture.Text(), "Error: Invalid FFT window params");
    }
}

TEST(MakeFftWindow, TheSmallestWindowIsTwoZeros)
{
    TraceCapture capture;
    const auto window = MakeFftWindow(2, 0, 0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window[0], 0.0f);
    EXPECT_EQ(window[1], 0.0f);
    EXPECT_EQ(capture.Text(), "FFT Len = 2 shorten = 0 flatTop = 0 tapers = 1\n");
}

TEST(SwapHalves, ExchangesTheHalvesAndUndoesItself)
{
    float values[] = {0, 1, 2, 3, 4, 5, 6, 7};
    SwapHalves(values, 8);
    const float swapped[] = {4, 5, 6, 7, 0, 1, 2, 3};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(values[i], swapped[i]) << i;
    SwapHalves(values, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(values[i], static_cast<float>(i)) << i;
}
