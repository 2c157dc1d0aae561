// CW carriers added to a generated recording, as complex tones on the I/Q channel pair.
#pragma once

#include <array>
#include <memory>
#include <span>

class SampleChannel;

// Adds amplitude * e^(j 2 pi f n / sampleRate) for each frequency f other than 0 (Hz from
// the centre; negative below it, beyond half the rate it aliases): the cosine to channel 0
// (I) and, when channelCount is 2, the sine to channel 1 (Q). Only samples below both
// sampleCount and the channel's own length are touched; additions wrap around at 16 bits.
// A carrier whose phase step is not finite (sample rate 0) is skipped with a console line.
void AddCwCarriers(int sampleCount, std::span<std::unique_ptr<SampleChannel>> channels, int channelCount,
                   const std::array<double, 3>& frequencies, double sampleRate, double amplitude);

// Adds `stations` CW carriers as AddCwCarriers does, like broadcast stations across the
// band: each at a frequency within the middle 90 % of the recorded band and a level 0 to
// 20 dB below amplitude, drawn from a fixed seed so that the same settings make the same
// recording again. More stations cost time in proportion.
void AddRandomCwStations(int sampleCount, std::span<std::unique_ptr<SampleChannel>> channels, int channelCount,
                         int stations, double sampleRate, double amplitude);
