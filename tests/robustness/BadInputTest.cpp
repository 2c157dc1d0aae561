// Files a user may pick that were never meant for this program, or were damaged: each is
// refused with its reason or read soundly, and nothing that is not a finite number reaches
// a graph, a result or the console.
#include "OpenedRecording.h"

#include "calibration/CalibrationTable.h"
#include "support/TempFolder.h"
#include "support/WavBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sys/stat.h>
#include <vector>

namespace {

struct Spoiled {
    const char* name;
    std::function<void(WavBuilder&)> spoil;
    OpenStatus status;
    const char* line; // part of the console that says why (or what was read)
    std::function<void(std::vector<uint8_t>&)> patch = nullptr; // on the finished bytes
    int frames = -1; // frames read, when checked
};

void PutU32At(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

WavBuilder StereoRamp(int frames)
{
    std::vector<int16_t> samples;
    for (int i = 0; i < 2 * frames; ++i)
        samples.push_back(static_cast<int16_t>((i * 7919) % 20000 - 10000));
    WavBuilder wav;
    wav.sampleRate = 48000;
    wav.Samples16(samples);
    return wav;
}

void ExpectOutcomes(const std::vector<Spoiled>& cases, int frames)
{
    TempFolder folder;
    for (const Spoiled& c : cases) {
        SCOPED_TRACE(c.name);
        WavBuilder wav = StereoRamp(frames);
        c.spoil(wav);
        std::vector<uint8_t> bytes = wav.Bytes();
        if (c.patch)
            c.patch(bytes);
        const OpenedRecording opened(folder.Write("rec.wav", bytes));
        EXPECT_EQ(opened.result.status, c.status);
        EXPECT_NE(opened.text.find(c.line), std::string::npos) << opened.text;
        EXPECT_EQ(opened.notFinite, "");
        if (c.status != OpenStatus::Accepted) {
            EXPECT_EQ(opened.doc->GetRecording().m_channelCount, 0);
        }
        if (c.frames >= 0) {
            EXPECT_EQ(opened.Frames(), c.frames);
        }
    }
}

} // namespace

// Counts of 0 are covered where the reader is tested; these are the largest a field holds.
TEST(BadInput, AbsurdHeaderCountsAreRefusedOrReadSoundly)
{
    ExpectOutcomes(
        {
            {"65535 channels", [](WavBuilder& w) { w.channels = 65535; w.blockAlign = 4; }, OpenStatus::Refused,
             "Rejected as there are more than 2 channels!\n"},
            {"block align 65535", [](WavBuilder& w) { w.blockAlign = 65535; }, OpenStatus::Refused,
             "Rejected as its a 16 bit integer format but storage size is 32767 bytes\n"},
            {"65535 bits", [](WavBuilder& w) { w.bitsPerSample = 65535; w.blockAlign = 4; }, OpenStatus::Refused,
             "Rejected as its a 65535 bit integer format but storage size is 2 bytes\n"},
            {"float samples of one byte", [](WavBuilder& w) { w.audioFormat = 3; w.bitsPerSample = 32; w.blockAlign = 2; },
             OpenStatus::Refused, "Rejected as its a float format but not 32 bits\n"},
            {"fmt chunk of 4 GiB", [](WavBuilder&) {}, OpenStatus::ReadFailed,
             "Warning: Subchunk1Size is -1 not 16. Ignoring extra bytes\n",
             [](std::vector<uint8_t>& b) { PutU32At(b, 16, 0xFFFFFFFF); }},
            {"data chunk of 4 GiB", [](WavBuilder& w) { w.dataSizeOverride = 0xFFFFFFFF; }, OpenStatus::Refused,
             "ERROR. The remaining file size is smaller than the data subchunk size\n"},
            {"RIFF size 0", [](WavBuilder& w) { w.riffSizeOverride = 0; }, OpenStatus::Refused,
             "File length does not match ChunkSize\n"},
            // Any rate is a number the analysis can work with.
            {"rate 4294967295 Hz", [](WavBuilder& w) { w.sampleRate = 0xFFFFFFFF; }, OpenStatus::Accepted,
             "SampleRate = -1\n"},
            {"rate 1 Hz", [](WavBuilder& w) { w.sampleRate = 1; }, OpenStatus::Accepted, "SampleRate = 1\n"},
        },
        600);
}

TEST(BadInput, ChunkSizesPastTheEndOrOddNeverMisreadTheSamples)
{
    ExpectOutcomes(
        {
            {"extra chunk running past the end", [](WavBuilder& w) { w.AddChunk("LIST", std::vector<uint8_t>(40, 7)); },
             OpenStatus::Refused, "ERROR. No 'data' block ID found!\n",
             [](std::vector<uint8_t>& b) { PutU32At(b, 40, 1000); }},
            // Without its pad byte the next header is read one byte late: no data chunk is found.
            {"odd chunk without its pad byte",
             [](WavBuilder& w) { w.AddChunk("LIST", std::vector<uint8_t>(5, 7), false); }, OpenStatus::Refused,
             "ERROR. No 'data' block ID found!\n"},
            {"odd chunk with its pad byte", [](WavBuilder& w) { w.AddChunk("LIST", std::vector<uint8_t>(5, 7)); },
             OpenStatus::Accepted, "Ignore remaining 1 bytes\n"},
            // A trailing partial frame is not a frame.
            {"data of a frame and a half", [](WavBuilder& w) { w.data.resize(6); }, OpenStatus::Accepted,
             "Subchunk2Size = 0x6\n", nullptr, 1},
            // An empty recording is still a recording: its graphs are empty.
            {"data chunk of 0 bytes", [](WavBuilder& w) { w.data.clear(); }, OpenStatus::Accepted,
             "Subchunk2Size = 0x0\n", nullptr, 0},
        },
        600);
}

// Every float sample, or the largest, is something the 16-bit scaling must survive.
TEST(BadInput, FloatRecordingsOfNanInfinityAndExtremes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float max = std::numeric_limits<float>::max();
    const float tiny = std::numeric_limits<float>::denorm_min();
    struct Case {
        const char* name;
        std::vector<float> pattern; // repeated over the interleaved samples; a mean of 0 per channel
        int16_t largest;            // the largest magnitude read
    };
    TempFolder folder;
    for (const Case& c : {Case{"all NaN", {nan}, 0}, Case{"all infinite", {inf, -inf}, 0},
                          Case{"largest floats", {max, -max, -max, max}, 16383},
                          Case{"NaN among the largest", {nan, max, -inf, -max}, 16383},
                          Case{"smallest denormals", {tiny, -tiny, 0.0f}, 16383}}) {
        SCOPED_TRACE(c.name);
        std::vector<float> samples;
        for (size_t i = 0; i < 2 * 600; ++i)
            samples.push_back(c.pattern[i % c.pattern.size()]);
        WavBuilder wav;
        wav.sampleRate = 48000;
        wav.SamplesFloat(samples);
        const OpenedRecording opened(folder.Write("float.wav", wav.Bytes()));
        ASSERT_EQ(opened.result.status, OpenStatus::Accepted);
        EXPECT_EQ(opened.notFinite, "");
        int largest = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int16_t s : opened.doc->GetRecording().m_channels[ch]->Samples())
                largest = std::max(largest, std::abs(static_cast<int>(s)));
        EXPECT_EQ(largest, c.largest);
    }
}

// A response curve and a view curve of +-1e308 dB: accepted numbers, absurd as levels.
TEST(BadInput, CalibrationCurvesOfHugeValuesKeepTheGraphsFinite)
{
    TempFolder folder;
    folder.Write("calibration/rec.csv", std::string("Freq,dB\n1e3,1e308\n2e3,-1e308\n3e3,nan\n"));
    folder.Write("calibration/rec.vew", std::string("1e3,-1e308\n1e7,1e308\n"));
    OpenedRecording opened(folder.Write("rec.wav", StereoRamp(600).Bytes()));
    ASSERT_EQ(opened.result.status, OpenStatus::Accepted);
    EXPECT_EQ(opened.doc->GetRecording().m_responseCalibration->Points().size(), 2u);
    EXPECT_EQ(opened.doc->GetRecording().m_hereCalibration->Points().size(), 2u);
    EXPECT_EQ(opened.notFinite, "");

    // The view curve drawn, and edited by a Shift-drag far beyond it.
    CQuorvaneDoc& doc = *opened.doc;
    CviewParams view = doc.ViewParams();
    view.m_showCalibration = true;
    doc.SetViewParams(view);
    doc.PressGraph(doc.Slots().m_spectrumSlot, doc.Slots().m_pressX, -1e308);
    doc.OnGraphClick(12.0, 1e308, doc.Slots().m_spectrumSlot, false, true);
    PaintGraphs(doc, 640, 400);
    EXPECT_EQ(NotFiniteInDocument(doc), "");
    for (const auto& [frequency, value] : doc.GetRecording().m_hereCalibration->Points())
        EXPECT_TRUE(std::isfinite(frequency) && std::isfinite(value));
}

// The view curve's file is <folder>calibration/<name>.vew, whatever stands there: another
// program's file, a folder, a pipe that nobody writes, a device that never ends.
TEST(BadInput, ViewFilesThatAreNotOursLeaveAFiniteCurve)
{
    std::vector<uint8_t> binary;
    for (int i = 0; i < 4096; ++i)
        binary.push_back(static_cast<uint8_t>(i * 37));
    struct Case {
        const char* name;
        std::function<void(const TempFolder&, const std::filesystem::path&)> make;
    };
    const Case cases[] = {
        {"binary", [&](const TempFolder& f, const std::filesystem::path&) { f.Write("calibration/rec.vew", binary); }},
        {"a recording", [](const TempFolder& f, const std::filesystem::path&) {
             f.Write("calibration/rec.vew", StereoRamp(100).Bytes());
         }},
        {"a folder", [](const TempFolder&, const std::filesystem::path& vew) { std::filesystem::create_directories(vew); }},
        {"a pipe", [](const TempFolder&, const std::filesystem::path& vew) { ASSERT_EQ(::mkfifo(vew.c_str(), 0600), 0); }},
        {"an endless device", [](const TempFolder&, const std::filesystem::path& vew) {
             std::filesystem::create_symlink("/dev/zero", vew);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        std::filesystem::create_directories(folder / "calibration");
        c.make(folder, folder / "calibration" / "rec.vew");
        const OpenedRecording opened(folder.Write("rec.wav", StereoRamp(600).Bytes()));
        ASSERT_EQ(opened.result.status, OpenStatus::Accepted);
        EXPECT_EQ(opened.notFinite, "");
        for (const auto& [frequency, value] : opened.doc->GetRecording().m_hereCalibration->Points())
            EXPECT_TRUE(std::isfinite(frequency) && std::isfinite(value));
    }
}
