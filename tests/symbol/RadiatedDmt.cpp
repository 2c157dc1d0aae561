#include "RadiatedDmt.h"

#include "platform/Trace.h"
#include "spectral/Fft.h"
#include "symbol/SymbolAnalysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>

namespace {

using Complex = std::complex<double>;

constexpr int TX_POINTS = 512;                           // samples per DMT symbol at the transmitter
constexpr int TX_EXTENSION = TX_POINTS * 5 / 64;         // the usual 5/64 cyclic extension: 40 samples
constexpr double TX_RATE = TX_POINTS * DMT_TONE_SPACING; // 2.208 MHz
constexpr int TAPS = 32;                                 // interpolator taps
constexpr int PHASES = 4096;                             // tabulated fractional delays
constexpr double RMS = 4000.0;                           // of the complex recording

// DMT at the transmitter's rate: each symbol is the inverse transform of 16-QAM points on
// the tones in use, preceded by its own last TX_EXTENSION samples.
std::vector<Complex> TransmitDmt(const RadiatedSpec& spec, size_t samples, std::mt19937& generator)
{
    std::uniform_int_distribution<int> level(0, 3);
    std::vector<Complex> out;
    out.reserve(samples + TX_POINTS + TX_EXTENSION);
    std::vector<float> buffer(2 * TX_POINTS);
    while (out.size() < samples) {
        for (int k = 0; k < TX_POINTS; ++k) {
            const int tone = k < TX_POINTS / 2 ? k : k - TX_POINTS;
            const bool on = SpecUsesTone(spec, tone);
            // The inverse transform as conj(FFT(conj(X))).
            buffer[2 * k] = on ? static_cast<float>(2 * level(generator) - 3) : 0.0f;
            buffer[2 * k + 1] = on ? -static_cast<float>(2 * level(generator) - 3) : 0.0f;
        }
        Fft(buffer.data(), TX_POINTS, nullptr);
        for (int i = -TX_EXTENSION; i < TX_POINTS; ++i) {
            const int j = (i + TX_POINTS) % TX_POINTS;
            out.emplace_back(buffer[2 * j], -buffer[2 * j + 1]);
        }
    }
    return out;
}

// Windowed-sinc fractional-delay taps for PHASES delays, low-passed at 0.45 of the output
// rate so that downsampling to it does not fold the band edges in.
std::vector<double> InterpolatorTable(double outputRate)
{
    const double cutoff = std::min(0.45 * outputRate / TX_RATE, 0.5) * 2; // of the input Nyquist
    std::vector<double> table(static_cast<size_t>(PHASES) * TAPS);
    for (int p = 0; p < PHASES; ++p) {
        const double fraction = static_cast<double>(p) / PHASES;
        double sum = 0.0;
        for (int t = 0; t < TAPS; ++t) {
            const double x = t - (TAPS / 2 - 1) - fraction;
            const double sinc = x == 0 ? 1.0 : std::sin(std::numbers::pi * cutoff * x) / (std::numbers::pi * cutoff * x);
            const double window = 0.42 + 0.5 * std::cos(std::numbers::pi * x / (TAPS / 2)) +
                                  0.08 * std::cos(2 * std::numbers::pi * x / (TAPS / 2));
            table[static_cast<size_t>(p) * TAPS + t] = sinc * window;
            sum += sinc * window;
        }
        for (int t = 0; t < TAPS; ++t)
            table[static_cast<size_t>(p) * TAPS + t] /= sum;
    }
    return table;
}

// The recorder's samples: sample n is taken at transmitter sample n * ratio, with
// ratio = TX_RATE * (1 + ppm / 1e6) / rate, so a symbol spans fewer recorder samples for a
// positive error, as the analysis counts it.
std::vector<Complex> RecordDmt(const RadiatedSpec& spec, size_t count, std::mt19937& generator)
{
    const double ratio = TX_RATE * (1 + spec.ppm / 1e6) / spec.sampleRate;
    const std::vector<Complex> tx = TransmitDmt(spec, static_cast<size_t>(count * ratio) + 4 * TAPS, generator);
    const std::vector<double> table = InterpolatorTable(spec.sampleRate);
    std::vector<Complex> out(count);
    double power = 0.0;
    for (size_t n = 0; n < count; ++n) {
        const double x = TAPS + static_cast<double>(n) * ratio;
        const auto base = static_cast<size_t>(x);
        const auto phase = static_cast<size_t>((x - static_cast<double>(base)) * PHASES);
        const double* taps = table.data() + phase * TAPS;
        Complex sum;
        for (int t = 0; t < TAPS; ++t)
            sum += taps[t] * tx[base - (TAPS / 2 - 1) + static_cast<size_t>(t)];
        out[n] = sum;
        power += std::norm(sum);
    }
    const double scale = 1 / std::sqrt(power / static_cast<double>(count));
    for (Complex& v : out)
        v *= scale;
    return out;
}

// A voice-like tone: a few harmonics of a fundamental that wanders slowly, under a
// syllable-rate envelope, plus a little hiss; real, as a mono recording is.
std::vector<Complex> AudioLike(const RadiatedSpec& spec, size_t count, std::mt19937& generator)
{
    std::normal_distribution<double> hiss(0.0, 0.05);
    std::vector<Complex> out(count);
    double phase = 0.0;
    double power = 0.0;
    for (size_t n = 0; n < count; ++n) {
        const double t = static_cast<double>(n) / spec.sampleRate;
        const double f0 = 180 + 40 * std::sin(2 * std::numbers::pi * 0.7 * t);
        phase += 2 * std::numbers::pi * f0 / spec.sampleRate;
        double v = 0.0;
        for (int h = 1; h <= 6; ++h)
            v += std::sin(h * phase) / h;
        v *= 0.6 + 0.4 * std::sin(2 * std::numbers::pi * 4 * t);
        out[n] = Complex(v + hiss(generator), 0.0);
        power += std::norm(out[n]);
    }
    const double scale = 1 / std::sqrt(power / static_cast<double>(count));
    for (Complex& v : out)
        v *= scale;
    return out;
}

} // namespace

bool ToneInUse(int k)
{
    return (k >= 20 && k <= 160) || (k >= -170 && k <= -60);
}

bool SpecUsesTone(const RadiatedSpec& spec, int k)
{
    if (spec.toneRuns.empty())
        return ToneInUse(k);
    return std::any_of(spec.toneRuns.begin(), spec.toneRuns.end(),
                       [k](const std::pair<int, int>& run) { return k >= run.first && k <= run.second; });
}

RadiatedChannels MakeRadiatedRecording(const RadiatedSpec& spec)
{
    const auto count = static_cast<size_t>(spec.seconds * spec.sampleRate);
    std::mt19937 generator(spec.seed);
    std::vector<Complex> signal(count);
    double otherPower = 1.0;
    if (spec.kind == RecordingKind::Dmt) {
        signal = RecordDmt(spec, count, generator);
        otherPower = std::pow(10.0, -spec.xdslToOtherDb / 10);
    } else if (spec.kind == RecordingKind::AudioLike) {
        signal = AudioLike(spec, count, generator);
        otherPower = 0.0;
    }
    // Each carrier takes a quarter of the other power, the noise the rest.
    const double carrierPower = otherPower * 0.25;
    const double noisePower = std::max(0.0, otherPower - carrierPower * static_cast<double>(spec.carriersHz.size()));
    std::normal_distribution<double> noise(0.0, std::sqrt(noisePower / 2));
    std::uniform_real_distribution<double> startPhase(0.0, 2 * std::numbers::pi);
    std::vector<double> phases;
    for (size_t c = 0; c < spec.carriersHz.size(); ++c)
        phases.push_back(startPhase(generator));
    const double total = (spec.kind == RecordingKind::NoiseOnly ? 0.0 : 1.0) + otherPower;
    const double scale = RMS / std::sqrt(total);
    std::mt19937 ownNoise(spec.noiseSeed);
    std::mt19937& noiseDraws = spec.noiseSeed != 0 ? ownNoise : generator;

    RadiatedChannels channels;
    for (int c = 0; c < 2; ++c)
        channels[c] = SampleChannel::Create(static_cast<int32_t>(count), spec.sampleRate);
    const bool mono = spec.kind == RecordingKind::AudioLike;
    for (size_t n = 0; n < count; ++n) {
        Complex v = signal[n];
        if (noisePower > 0)
            v += Complex(noise(noiseDraws), noise(noiseDraws));
        for (size_t c = 0; c < spec.carriersHz.size(); ++c)
            v += std::polar(std::sqrt(carrierPower),
                            phases[c] + 2 * std::numbers::pi * spec.carriersHz[c] * static_cast<double>(n) / spec.sampleRate);
        v *= scale;
        if (spec.tuningOffsetHz != 0.0)
            v *= std::polar(1.0, 2 * std::numbers::pi * spec.tuningOffsetHz * static_cast<double>(n) / spec.sampleRate);
        const auto i = static_cast<int16_t>(std::clamp(std::lround(v.real()), -32767L, 32767L));
        const auto q = static_cast<int16_t>(std::clamp(std::lround(v.imag()), -32767L, 32767L));
        channels[0]->m_samples[n] = i;
        // A mono file reaches the analysis as two identical channels.
        channels[1]->m_samples[n] = mono ? i : q;
    }
    return channels;
}

SymbolOutcome AnalyseRadiated(const RadiatedSpec& spec, bool useRefined)
{
    RadiatedChannels recording = MakeRadiatedRecording(spec);
    SymbolAnalysis analysis(2, spec.sampleRate / DMT_TONE_SPACING, ChannelSpan(recording.data(), 2), 0.0);
    const TraceCapture quiet;
    SymbolRunParams params;
    params.m_cyclicExtension = 5;
    params.m_sweepRange = 25.0;
    params.m_useRefinedPpm = useRefined;
    return analysis.Run(params);
}
