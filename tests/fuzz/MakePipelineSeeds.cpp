// Writes the seed inputs of fuzz_pipeline: synthetic xDSL recordings from the generator,
// with and without carriers, rate error, calibration and comparison, a mono one and a
// silent one (the committed seeds in tests/fuzz/corpus/pipeline), then the first frames
// of any .wav files named (scripts/fuzz.sh makes those from the shared test recordings at
// each run).
// Usage: make_pipeline_seeds OUTPUT_FOLDER [FILE.wav ...]
#include "FuzzInput.h"
#include "PipelineCase.h"

#include "document/DocumentFile.h"
#include "document/QuorvaneDoc.h"
#include "document/Workspace.h"
#include "generator/CwCarriers.h"
#include "generator/VdslGenerator.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Maps value from [min, max] onto 0..65535 and clamps values outside the range to the ends; for
// example RawOf(25, 0, 10000) is 0.0025 × 65535, which rounds to 164.
uint16_t RawOf(double value, double min, double max)
{
    return static_cast<uint16_t>(std::lround(std::clamp((value - min) / (max - min), 0.0, 1.0) * 65535.0));
}

// Builds the case shared by every seed for a recording of the given rate and centre, with both
// view blocks set alike, a 640 by 400 pane and three mouse events.
PipelineCase Defaults(double rate, double centre)
{
    PipelineCase c;
    c.m_sampleRate = static_cast<uint32_t>(rate);
    c.m_centreFrequency = static_cast<uint32_t>(centre);
    c.m_fftBandwidth = RawOf(250, 1, 100000);
    c.m_notchLevel = RawOf(6, 0, 99);
    // The field holds the extension less 2, so 5 is stored as 3; the seed below stores 16 the same
    // way.
    c.m_cyclicExtension = 5 - 2;
    c.m_spacing = 4312.5;
    c.m_ppmRange = RawOf(25, 0, 10000);
    c.m_ppmCentre = RawOf(0, -10000, 10000);
    c.m_peakSignal = RawOf(16383, 32, 32767);
    for (auto& view : c.m_views) {
        // The view width is twice floor(rate / 2000) over the range 0.03..30000; at 276000 Hz that
        // is 276, which RawOf turns into about 603.
        view.m_width = RawOf(2.0 * std::floor(rate / 2000), 0.03, 30000);
        view.m_averaging = 0;
        view.m_centre = centre / 1e6;
        view.m_maxHzPerTone = 9000;
        view.m_maxTonesPerMHz = 1000;
        // The I/Q rotation switch is set only when the centre is 0.
        view.m_switches = centre == 0 ? PipelineCase::SHOW_IQ_ROTATE : 0;
    }
    c.m_paintWidth = 640;
    c.m_paintHeight = 400;
    // Clicks in the middle of the sweep and cyclic-extension panes, a wheel turn on the
    // spectrum (pixels are offset by 8 to reach beyond the pane's edges).
    c.m_mouse[0] = {2, 0, 328, 208, 0, 0};
    c.m_mouse[1] = {3, 0, 300, 180, 0, 0};
    c.m_mouse[2] = {0, 2 | (7 << 4), 400, 208, 0, 0};
    return c;
}

void WriteSeed(const std::filesystem::path& path, PipelineCase c, const int16_t* i, const int16_t* q, int frames)
{
    FuzzOutput out;
    PipelineCase::Fields(out, c);
    // No more than MAX_FRAMES frames are written, whatever frames says.
    for (int f = 0; f < std::min(frames, PipelineCase::MAX_FRAMES); ++f) {
        for (const int16_t* channel : {i, q}) {
            out.U8(static_cast<uint8_t>(channel[f] & 0xFF));
            out.U8(static_cast<uint8_t>((channel[f] >> 8) & 0xFF));
        }
    }
    // The stream is a temporary, so the file is closed at the end of this statement, before its
    // size is printed.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.m_bytes.data()),
                                                static_cast<std::streamsize>(out.m_bytes.size()));
    std::printf("%s: %zu bytes\n", path.c_str(), out.m_bytes.size());
}

// One synthetic seed: its file name, a rate error in ppm applied to the tone spacing, a CW
// amplitude whose value of 0 adds no carriers, and an optional change to the default case.
struct Synthetic {
    const char* name;
    double rate;   // Hz
    double centre; // Hz
    double ppm;
    double cwAmplitude;
    void (*adjust)(PipelineCase&);
};

void WriteSynthetic(const std::filesystem::path& folder, const Synthetic& s)
{
    std::array<std::unique_ptr<SampleChannel>, 2> channels;
    const int frames = PipelineCase::MAX_FRAMES;
    // The spacing is 4312.5 Hz scaled by 1 + ppm / 1e6, so 40 ppm gives 4312.6725 Hz; if the
    // generator fails, no seed is written.
    if (!GenerateVdsl(frames, channels, s.rate, 2, 4312.5 * (1 + s.ppm / 1e6), 5, 6000, 2000))
        return;
    // The carriers sit at a seventh of the rate, at minus a fifth of it and at 0 Hz.
    if (s.cwAmplitude > 0)
        AddCwCarriers(frames, channels, 2, {s.rate / 7, -s.rate / 5, 0}, s.rate, s.cwAmplitude);
    PipelineCase c = Defaults(s.rate, s.centre);
    if (s.adjust)
        s.adjust(c);
    // The frame count comes from the generated channel; WriteSeed caps it at MAX_FRAMES.
    WriteSeed(folder / s.name, c, channels[0]->m_samples.get(), channels[1]->m_samples.get(),
              channels[0]->m_count);
}

} // namespace

// Writes the synthetic seeds and a silent one, then one seed for each named file that opens as an
// accepted recording with at least two channels; any other file is skipped.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_pipeline_seeds OUTPUT_FOLDER [FILE.wav ...]\n");
        return 1;
    }
    // Console text from the generator and the reader is discarded, so only the lines WriteSeed
    // prints are shown.
    SetTraceSink([](std::string_view) {}, false);
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);

    const Synthetic synthetics[] = {
        {"dmt-64-samples-per-symbol", 276000, 0, 0, 0, nullptr},
        {"dmt-carriers-14mhz-compared", 552000, 14000000, 0, 3000,
         [](PipelineCase& c) { c.m_flags = PipelineCase::COMPARE; }},
        {"dmt-rate-error-calibrated", 276000, 7000000, 40, 0,
         [](PipelineCase& c) {
             // A notch level of 0, with both ppm settings left at their defaults, lets the rate
             // error of 40 ppm show.
             c.m_notchLevel = 0;
             c.m_views[1].m_switches = PipelineCase::SHOW_FFT_OF_FFT | PipelineCase::RECIPROCAL |
                                     PipelineCase::ALLOW_MULTI_LINE | PipelineCase::SHOW_CALIBRATION;
             c.m_views[1].m_averaging = RawOf(10000, 0, 30000);
             c.m_calibrationCounts = 0x23;
             // Shift-drag on the spectrum edits the view curve; a click on the I/Q graph.
             c.m_mouse[1] = {0, 1 | 8, 328, 150, 5, -10};
             c.m_mouse[2] = {4, 0, 260, 208, 0, 0};
             c.m_calibration = {6.9e6, 3, 7.0e6, -2, 7.1e6, 5, 0, 0, 6.9e6, 1, 7.2e6, -1};
         }},
        {"dmt-mono", 276000, 3000000, 0, 0, [](PipelineCase& c) { c.m_flags = PipelineCase::MONO; }},
        {"dmt-ce-16-notch-99", 138000, 0, -100, 2000,
         [](PipelineCase& c) {
             c.m_cyclicExtension = 16 - 2;
             c.m_notchLevel = RawOf(99, 0, 99);
             c.m_views[1].m_switches = PipelineCase::SHOW_FFT_OF_FFT | PipelineCase::REVEAL_MASKED;
         }},
    };
    for (const Synthetic& s : synthetics)
        WriteSynthetic(folder, s);

    const std::vector<int16_t> silence(PipelineCase::MAX_FRAMES, 0);
    WriteSeed(folder / "silence", Defaults(2000000, 0), silence.data(), silence.data(), PipelineCase::MAX_FRAMES);

    // The first frames of real recordings, as the reader converts them.
    for (int a = 2; a < argc; ++a) {
        Workspace application;
        application.m_analysisDefaults.m_maxFileLength = 0.1;
        CQuorvaneDoc doc;
        // Recordings are capped at 0.1 M samples, as in the fuzz cases, so each seed stays small.
        if (OpenRecording(doc, argv[a], ReadOptions(), application).status != OpenStatus::Accepted || doc.GetRecording().m_channelCount < 2)
            continue;
        PipelineCase c = Defaults(doc.GetRecording().m_header.SampleRate, doc.GetRecording().m_centreFrequency);
        // MONO follows the file header's channel count, because the document's own count was
        // already required to be at least two.
        c.m_flags = doc.GetRecording().m_header.NumChannels == 1 ? PipelineCase::MONO : 0;
        WriteSeed(folder / std::filesystem::path(argv[a]).stem(), c, doc.GetRecording().m_channels[0]->m_samples.get(),
                  doc.GetRecording().m_channels[1]->m_samples.get(), doc.GetRecording().m_channels[0]->m_count);
    }
    return 0;
}
