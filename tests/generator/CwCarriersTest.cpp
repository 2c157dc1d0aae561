// CW carriers as complex tones on the I/Q pair.
#include "GeneratorTestSupport.h"

#include "generator/CwCarriers.h"
#include "platform/Trace.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <numbers>

namespace {

constexpr double RATE = 48000.0;
constexpr int32_t COUNT = 4800; // whole cycles of every test frequency: no leakage between bins

Slots Constant(int32_t count0, int32_t count1, int16_t value)
{
    Slots slots;
    slots[0] = SampleChannel::Create(count0, RATE);
    slots[1] = SampleChannel::Create(count1, RATE);
    for (auto& slot : {slots[0].get(), slots[1].get()})
        std::fill_n(slot->m_samples.get(), slot->m_count, value);
    return slots;
}

// Amplitude of the complex tone at `frequency` Hz in I + jQ (the magnitude of its DFT bin / N).
double ToneAmplitude(const Slots& slots, double frequency)
{
    std::complex<double> sum;
    for (int32_t j = 0; j < COUNT; ++j) {
        const std::complex<double> sample(slots[0]->m_samples[j], slots[1]->m_samples[j]);
        sum += sample * std::polar(1.0, -2.0 * std::numbers::pi * frequency * j / RATE);
    }
    return std::abs(sum) / COUNT;
}

} // namespace

// I = cos and Q = sin put a positive frequency above the centre; beyond half the rate the
// step is used as it is, so the tone aliases.
TEST(AddCwCarriers, EachCarrierLandsAtItsFrequencyWithItsSign)
{
    struct Case {
        std::array<double, 3> frequencies;
        std::vector<double> present; // Hz where a tone of the full amplitude must show
        std::vector<double> absent;  // Hz where nothing may show
    };
    const double amplitude = 8000.0;
    for (const Case& c : {Case{{3000.0, 0.0, 0.0}, {3000.0}, {-3000.0}},
                          Case{{-3000.0, 0.0, 0.0}, {-3000.0}, {3000.0}},
                          Case{{RATE + 3000.0, 0.0, 0.0}, {3000.0}, {-3000.0}},
                          Case{{3000.0 - RATE, 0.0, 0.0}, {3000.0}, {-3000.0}},
                          Case{{1000.0, -7000.0, 12000.0}, {1000.0, -7000.0, 12000.0}, {-1000.0, 7000.0, -12000.0}},
                          Case{{0.0, 0.0, 0.0}, {}, {3000.0, -3000.0, 0.0}}}) {
        Slots slots = Constant(COUNT, COUNT, 0);
        AddCwCarriers(COUNT, slots, 2, c.frequencies, RATE, amplitude);
        // Truncation toward zero costs less than one unit of amplitude.
        for (double f : c.present)
            EXPECT_NEAR(ToneAmplitude(slots, f), amplitude, 1.0) << c.frequencies[0] << " at " << f;
        for (double f : c.absent)
            EXPECT_LT(ToneAmplitude(slots, f), 1.0) << c.frequencies[0] << " at " << f;
    }
}

// One channel gets the cosine alone, as sin(j omega + pi/2) truncated (cos itself differs in
// the last bit now and then, which truncation can show); samples beyond sampleCount or a
// channel's own length are left as they were.
TEST(AddCwCarriers, TouchesOnlyTheChannelsAndSamplesAskedFor)
{
    const double omega = 2.0 * std::numbers::pi * 1000.0 / RATE;
    Slots one = Constant(100, 100, 10);
    AddCwCarriers(100, one, 1, {1000.0, 0.0, 0.0}, RATE, 5000.0);
    for (int32_t j = 0; j < 100; ++j) {
        EXPECT_EQ(one[0]->m_samples[j], 10 + static_cast<int>(5000.0 * std::sin(omega * j + std::numbers::pi / 2))) << j;
        EXPECT_EQ(one[1]->m_samples[j], 10) << j;
    }

    Slots ragged = Constant(100, 50, 10);
    AddCwCarriers(80, ragged, 2, {1000.0, 0.0, 0.0}, RATE, 5000.0);
    for (int32_t j = 80; j < 100; ++j)
        EXPECT_EQ(ragged[0]->m_samples[j], 10) << j;
    EXPECT_EQ(ragged[1]->m_samples[12], 10 + 5000); // a quarter period in: sin = 1
    ragged[1].reset();
    AddCwCarriers(80, ragged, 2, {1000.0, 0.0, 0.0}, RATE, 5000.0); // an empty slot is passed over
}

// Sums beyond the 16-bit range wrap; amplitudes beyond the integer range saturate before
// they are added, and NaN adds nothing.
TEST(AddCwCarriers, AdditionsWrapAround)
{
    struct Case {
        double amplitude;
        int carriers;
        int16_t first; // sample 0 of I, where every carrier is at its peak
    };
    for (const Case& c : {Case{30000.0, 1, Wrap16(30000 + 30000)}, Case{30000.0, 3, Wrap16(30000 + 3 * 30000)},
                          Case{1e12, 1, Wrap16(int64_t{30000} + INT_MAX)}, Case{-1e12, 2, Wrap16(30000 + 2 * int64_t{INT_MIN})},
                          Case{std::numeric_limits<double>::quiet_NaN(), 3, 30000}}) {
        Slots slots = Constant(10, 10, 30000);
        std::array<double, 3> frequencies{};
        for (int k = 0; k < c.carriers; ++k)
            frequencies[static_cast<size_t>(k)] = 100.0 * (k + 1);
        AddCwCarriers(10, slots, 2, frequencies, RATE, c.amplitude);
        EXPECT_EQ(slots[0]->m_samples[0], c.first) << c.amplitude << " x" << c.carriers;
        EXPECT_EQ(slots[1]->m_samples[0], 30000) << c.amplitude; // sin 0
    }
}

TEST(AddCwCarriers, SampleRateZeroAddsNothing)
{
    Slots slots = Constant(10, 10, 7);
    TraceCapture capture;
    AddCwCarriers(10, slots, 2, {1000.0, 0.0, 0.0}, 0.0, 5000.0);
    EXPECT_EQ(capture.Text(), "Warning. CW carrier at 1000.000000 Hz skipped at sample rate 0.000000\n");
    EXPECT_EQ(Samples(*slots[0]), std::vector<int16_t>(10, 7));
    EXPECT_EQ(Samples(*slots[1]), std::vector<int16_t>(10, 7));
}
