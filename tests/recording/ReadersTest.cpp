// The readers alone, without a document: the table of forms, the refusals they give back
// and the limits they are handed.
#include "platform/Archive.h"
#include "platform/Trace.h"
#include "recording/Readers.h"
#include "recording/Recording.h"
#include "recording/RefusalText.h"
#include "recording/Sdriq.h"
#include "recording/SigmfReader.h"
#include "support/WavBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A 16-bit recording of `frames` frames of `channels` channels.
std::vector<uint8_t> Wav(int frames, uint16_t channels)
{
    // The helper's default sample rate is kept. Only the channel count is changed.
    WavBuilder wav;
    wav.channels = channels;
    std::vector<int16_t> samples;
    // Sample i of the interleaved run is 100·i − 700. Every sample differs, so a mono file's
    // second channel can be told from a stereo file's.
    for (int i = 0; i < frames * channels; ++i)
        samples.push_back(static_cast<int16_t>(100 * i - 700));
    return wav.Samples16(samples).Bytes();
}

// Reads `bytes` from memory under `name`. Nothing touches the disk, and the name alone chooses the
// reader.
ReadResult Read(const std::vector<uint8_t>& bytes, const std::string& name, Recording& recording,
                const ReadLimits& limits = ReadLimits())
{
    // The archive is dereferenced unchecked, so every test here relies on FromMemory returning
    // one.
    std::unique_ptr<Archive> archive = Archive::FromMemory(name, bytes);
    return ReadRecording(*archive, name, recording, limits);
}

} // namespace

TEST(Readers, AWavNameOpensInAnyCaseAndAMonoRecordingBecomesTwoChannels)
{
    for (const char* name : {"rec.wav", "REC.WAV", "rec.Wav"}) {
        for (const uint16_t channels : {uint16_t{1}, uint16_t{2}}) {
            TraceCapture console;
            Recording recording;
            const ReadResult result = Read(Wav(10, channels), name, recording);
            // An accepted read leaves the result's line empty. The line is printed here only to
            // explain a failure.
            EXPECT_TRUE(result.Accepted()) << name << ": " << result.line;
            EXPECT_EQ(result.line, "") << name;
            ASSERT_EQ(recording.m_channelCount, 2) << name;
            EXPECT_EQ(recording.m_channels[0]->m_count, 10) << name;
            // For mono, sample 3 is 100·3 − 700 = −400, copied into the second channel. For
            // stereo, the second channel's sample 3 is interleaved index 7, which gives 100·7 −
            // 700 = 0.
            EXPECT_EQ(recording.m_channels[1]->m_samples[3], channels == 1 ? -400 : 0) << name;
            // Both channel counts report the same 16-bit format line.
            EXPECT_TRUE(console.Contains("OK, 16 bit integer format\n")) << name;
        }
    }
}

TEST(Readers, EachRefusalComesWithItsLineAndLeavesNoChannels)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        Refusal refusal;
        const char* line;
        const char* plain; // the start of its explanation for the user
    };
    // Ten stereo 16-bit frames. They are cut below to 43 bytes, one short of the 44 a header
    // needs, so a real header that is truncated is refused the same way as junk.
    const std::vector<uint8_t> twoChannels = Wav(10, 2);
    WavBuilder notRiff;
    // A chunk ID of RIFX in place of RIFF gives a file long enough for a header that is refused as
    // NotRiff.
    notRiff.chunkId = "RIFX";
    const std::vector<Case> cases = {
        // A file too short for a .wav header is not refused for its name.
        {"notes.wav", std::vector<uint8_t>(27, 'x'), Refusal::TooShortForWav,
         "Rejected as the file holds 27 bytes, fewer than the 44 of a .wav header", "The file is too short"},
        {"NOTES.WAV", std::vector<uint8_t>(twoChannels.begin(), twoChannels.begin() + 43), Refusal::TooShortForWav,
         "Rejected as the file holds 43 bytes, fewer than the 44 of a .wav header", "The file is too short"},
        // A name of no form is told every form that is read.
        {"notes.txt", std::vector<uint8_t>(27, 'x'), Refusal::NotWavName,
         "Invalid file extension. notes.txt is of no form read (WAV, RF64 and BW64 .wav; SigMF .sigmf-meta, .sigmf, "
         ".sigmf-data; SDRangel .sdriq; Raw I/Q .cf32, .cs16, .cs8, .cu8, .raw, .bin, .complex, .complex16s, "
         ".complex16u, .complex32s, .complex32u); raw I/Q samples under another name are read with their sample type "
         "given (--format)",
         "Only recordings are read: .wav files"},
        {"notes.wav", notRiff.Samples16(std::vector<int16_t>(20, 5)).Bytes(), Refusal::NotRiff, "Invalid ChunkID (NOT RIFF)",
         "The file does not begin as a RIFF file"},
        {"r.cs16", std::vector<uint8_t>(64, 0), Refusal::RawRateUnknown, "Rejected as the sample rate of r.cs16 is not known",
         "Rejected as the sample rate of r.cs16 is not known"},
    };
    // Each case is read into a fresh recording, with its own console capture, so a line cannot
    // leak from one case into the next.
    for (const Case& c : cases) {
        TraceCapture console;
        Recording recording;
        const ReadResult result = Read(c.bytes, c.name, recording);
        EXPECT_EQ(result.refusal, c.refusal) << c.name;
        // The refusal is compared a second time as an int, so a mismatch prints the numbers, which
        // are pinned below.
        EXPECT_EQ(static_cast<int>(result.refusal), static_cast<int>(c.refusal)) << c.name;
        EXPECT_EQ(result.line, c.line) << c.name;
        // Each refusal line is also written to the console, ending in a newline.
        EXPECT_TRUE(console.Contains(std::string(c.line) + "\n")) << c.name;
        // A refused read leaves the recording with no channels at all.
        EXPECT_EQ(recording.m_channelCount, 0) << c.name;
        // rfind from position 0 returns 0 only when the plain text begins with `plain`, so this is
        // a prefix test on the user-facing explanation.
        EXPECT_EQ(PlainRefusal(result.refusal, result.line).rfind(c.plain, 0), 0u)
            << c.name << ": " << PlainRefusal(result.refusal, result.line);
    }
    // The numbers are for good: logs and messages name them.
    EXPECT_EQ(static_cast<int>(Refusal::NotWavName), 2);
    // These values must stay the same when refusals are added or reordered in the enum.
    EXPECT_EQ(static_cast<int>(Refusal::TooShortForWav), 3);
    EXPECT_EQ(static_cast<int>(Refusal::SigmfDatasetCannotOpen), 38);
}

TEST(Readers, TheLimitsComeAsArguments)
{
    TraceCapture console;
    Recording recording;
    ReadLimits limits;
    // Ten frames are read with a cap of 4. The channels hold 4, the untruncated length keeps 10,
    // and the warning names both numbers.
    limits.maxFrames = 4;
    ASSERT_TRUE(Read(Wav(10, 2), "rec.wav", recording, limits).Accepted());
    EXPECT_EQ(recording.m_channels[0]->m_count, 4);
    EXPECT_EQ(recording.m_untruncatedLength, 10);
    EXPECT_TRUE(console.Contains("Warning. Length truncated from 10 to 4 samples\n"));
    // FramesWithin maps 3.0 to 3000000, caps a huge input at MAX_RECORDING_FRAMES and turns a
    // negative input into 0.
    EXPECT_EQ(FramesWithin(3.0), 3000000);
    EXPECT_EQ(FramesWithin(1e9), MAX_RECORDING_FRAMES);
    EXPECT_EQ(FramesWithin(-1.0), 0);
}

TEST(Readers, OneTableNamesEveryFormEverywhere)
{
    // The first filter joins every form's patterns. Each form then gets its own filter, and "All
    // files" closes the list.
    EXPECT_EQ(OpenDialogFilter(),
              "Recordings (*.wav *.sigmf-meta *.sigmf *.sigmf-data *.sdriq *.cf32 *.cs16 *.cs8 *.cu8 *.raw *.bin "
              "*.complex *.complex16s *.complex16u *.complex32s *.complex32u);;"
              "WAV, RF64 and BW64 (*.wav);;SigMF (*.sigmf-meta *.sigmf *.sigmf-data);;SDRangel (*.sdriq);;"
              "Raw I/Q (*.cf32 *.cs16 *.cs8 *.cu8 *.raw *.bin *.complex *.complex16s *.complex16u *.complex32s "
              "*.complex32u);;All files (*)");
    // This shorter list stops at .bin. It leaves out .sigmf-data and the .complex names that the
    // dialog filter still shows.
    EXPECT_EQ(ReadableExtensionsText(), ".wav, .sigmf-meta, .sigmf, .sdriq, .cf32, .cs16, .cs8, .cu8, .raw, .bin");
    struct Case {
        const char* path;
        const RecordingForm* form; // null: no form
    };
    static const RecordingForm WAV = RecordingForm::Wav, SIGMF = RecordingForm::Sigmf, RAW = RecordingForm::RawIq,
                               SDRIQ = RecordingForm::Sdriq;
    // Matching ignores case and any directory part. A bare "wav" with no dot has no form.
    for (const Case& c : {Case{"a/b.WAV", &WAV}, Case{"x.Sigmf-Meta", &SIGMF}, Case{"x.sigmf", &SIGMF},
                          Case{"x.SIGMF-DATA", &SIGMF}, Case{"x.CS16", &RAW}, Case{"gqrx_1.raw", &RAW},
                          Case{"modes1.bin", &RAW}, Case{"fsk.complex", &RAW}, Case{"e.complex16s", &RAW},
                          Case{"e.Complex16U", &RAW}, Case{"h.complex32s", &RAW}, Case{"h.complex32u", &RAW},
                          Case{"rec.sdriq", &SDRIQ},
                          Case{"notes.txt", nullptr}, Case{"wav", nullptr}}) {
        const RecordingReader* reader = ReaderFor(c.path);
        // A reader is found exactly when a form is expected, so an unexpected match fails as
        // surely as a missing one.
        ASSERT_EQ(reader != nullptr, c.form != nullptr) << c.path;
        if (reader) {
            EXPECT_EQ(reader->form, *c.form) << c.path;
        }
    }
}

namespace {

// An .sdriq file of `frames` I/Q frames at 48 kS/s, 7.1 MHz, with samples of `bits` bits
// (24-bit ones in 32 bits, as SDRangel writes them).
std::vector<uint8_t> Sdriq(uint32_t bits, int frames, uint64_t start)
{
    // The header comes first. The refusals below show it is 32 bytes, with its CRC in the last 4.
    const std::array<uint8_t, SDRIQ_HEADER_BYTES> header = SdriqHeader(48000, 7100000, start, bits);
    std::vector<uint8_t> bytes(header.begin(), header.end());
    for (int i = 0; i < 2 * frames; ++i) {
        const int32_t value = (i % 2 ? -1 : 1) * (i * 1000 + 5) * (bits == 24 ? 256 : 1);
        // Bytes go out little-endian: 2 per sample for 16 bits and 4 otherwise. An 8-bit header
        // therefore still gets 4-byte samples.
        for (uint32_t b = 0; b < (bits == 16 ? 2u : 4u); ++b)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * b)));
    }
    return bytes;
}

} // namespace

TEST(Readers, AnSdriqRecordingIsReadWithItsHeaderAndItsCrcChecked)
{
    // The CRC-32 of zip: its check value.
    const std::string check = "123456789";
    // 0xCBF43926 is the standard CRC-32 check value over "123456789".
    EXPECT_EQ(Crc32(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0xCBF43926u);
    for (const uint32_t bits : {16u, 24u}) {
        SCOPED_TRACE(bits);
        TraceCapture console;
        Recording recording;
        // 1485337958 is the Unix start time carried in the header. It is checked below as
        // 2017-01-25 09:52:38 UTC, and the upper-case extension still selects the .sdriq reader.
        const ReadResult result = Read(Sdriq(bits, 10, 1485337958), "rec.SDRIQ", recording);
        ASSERT_TRUE(result.Accepted()) << result.line;
        EXPECT_EQ(recording.m_channels[0]->m_count, 10);
        EXPECT_EQ(recording.m_header.SampleRate, 48000u);
        EXPECT_EQ(recording.m_centreFrequency, 7100000.0);
        ASSERT_TRUE(recording.m_startTime);
        EXPECT_EQ(IsoText(*recording.m_startTime), "2017-01-25T09:52:38Z");
        // The samples start right after the 32-byte header.
        EXPECT_EQ(recording.m_stored.offset, 32u);
        EXPECT_EQ(recording.m_stored.sigmfDatatype, bits == 16 ? "ci16_le" : "ci32_le");
        // 16-bit samples as stored; 24-bit ones scaled as every wider coding is.
        EXPECT_EQ(recording.m_channels[1]->m_samples[1], bits == 16 ? -3005 : -2590);
        EXPECT_TRUE(console.Contains(bits == 16 ? "OK, SDRangel 16 bit I/Q samples\n"
                                                : "OK, SDRangel 24 bit I/Q samples (each in 32 bits)\n"));
        EXPECT_TRUE(console.Contains("Start time 2017-01-25 09:52:38 UTC, from the header\n"));
    }
    struct Case {
        std::vector<uint8_t> bytes;
        Refusal refusal;
        std::string line;
    };
    std::vector<uint8_t> badCrc = Sdriq(16, 4, 0);
    // Flipping one bit of byte 4 leaves the stored CRC as it was but changes what the first 28
    // bytes give.
    badCrc[4] ^= 1; // the centre changed after the CRC was taken
    // The CRC that an unaltered header stores, rebuilt little-endian from bytes 28 to 31. The
    // expected message sets it against the CRC of the altered file's first 28 bytes.
    const uint32_t stored = SdriqHeader(48000, 7100000, 0, 16)[28] | SdriqHeader(48000, 7100000, 0, 16)[29] << 8 |
                            SdriqHeader(48000, 7100000, 0, 16)[30] << 16 |
                            static_cast<uint32_t>(SdriqHeader(48000, 7100000, 0, 16)[31]) << 24;
    char crcLine[120];
    std::snprintf(crcLine, sizeof crcLine, "Rejected as the .sdriq header's CRC32 is 0x%08x but its first 28 bytes give 0x%08x",
                  stored, Crc32(badCrc.data(), 28));
    const std::vector<uint8_t> eightBit = Sdriq(8, 4, 0);
    // A header with no samples after it is refused as having no whole sample, not as being too
    // short.
    const Case cases[] = {
        {badCrc, Refusal::SdriqBadCrc, crcLine},
        {eightBit, Refusal::SdriqSampleSize, "Rejected as the .sdriq header gives 8-bit samples (16 or 24 are read)"},
        {std::vector<uint8_t>(31, 0), Refusal::SdriqTooShort,
         "Rejected as the file holds 31 bytes, fewer than the 32 of an .sdriq header"},
        {Sdriq(16, 0, 0), Refusal::NoWholeSample, "Rejected as there is not one whole sample"},
    };
    // Each case reads under the lower-case name, so only the bytes decide the refusal.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TraceCapture console;
        Recording recording;
        const ReadResult result = Read(c.bytes, "rec.sdriq", recording);
        EXPECT_EQ(result.refusal, c.refusal);
        EXPECT_EQ(result.line, c.line);
        EXPECT_EQ(recording.m_channelCount, 0);
    }
}

TEST(Readers, SigmfWithoutSamplesOrWithoutItsRateSaysSo)
{
    const std::string ci16 = R"({"global": {"core:datatype": "ci16_le", "core:version": "1.2.0"}})";
    // A 32-byte dataset, handed straight to ReadSigmfDataset at offset 0, so no metadata file is
    // opened and no dataset is looked up.
    const std::vector<uint8_t> samples(32, 1);
    struct Case {
        std::string meta;
        double givenRate;
        Refusal refusal;
        const char* line; // on the console
    };
    // A rate given in the limits stands in only when core:sample_rate is absent. An explicit 0 is
    // refused even with 250000 given.
    const Case cases[] = {
        {ci16, 0.0, Refusal::SigmfRateMissing, "Rejected as core:sample_rate is missing\n"},
        {ci16, 250000.0, Refusal::None, "core:sample_rate is missing; 250000 as given\n"},
        {R"({"global": {"core:datatype": "ci16_le", "core:sample_rate": 0}})", 250000.0, Refusal::SigmfNoRate,
         "Rejected as core:sample_rate is missing or not a positive number\n"},
        {R"({"global": {"core:datatype": "ci16_le", "core:sample_rate": 8, "core:metadata_only": true}})", 0.0,
         Refusal::SigmfMetadataOnly, "Rejected as the SigMF recording holds no samples (core:metadata_only)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meta);
        TraceCapture console;
        Recording recording;
        ReadLimits limits;
        // A given rate of 0.0 means no rate was given.
        limits.options.raw.sampleRate = c.givenRate;
        const std::unique_ptr<Archive> data = Archive::FromMemory("x.sigmf-data", samples);
        const ReadResult result = ReadSigmfDataset(c.meta, *data, 0, samples.size(), recording, limits);
        EXPECT_EQ(result.refusal, c.refusal) << result.line;
        EXPECT_TRUE(console.Contains(c.line)) << console.Text();
        // A missing rate is named as missing, never shown as a rate of 0.
        EXPECT_EQ(console.Contains("core:sample_rate = 0\n"), c.meta.find("\"core:sample_rate\": 0") != std::string::npos);
    }
    // Metadata only: refused for that, with no dataset beside it to look for.
    TraceCapture console;
    Recording recording;
    const std::string only = R"({"global": {"core:datatype": "ci16_le", "core:metadata_only": true}})";
    // The path points to a folder that holds nothing, so any dataset lookup would fail. The
    // refusal is still the metadata-only one.
    const ReadResult result = Read(std::vector<uint8_t>(only.begin(), only.end()), "nowhere/x.sigmf-meta", recording);
    EXPECT_EQ(result.refusal, Refusal::SigmfMetadataOnly) << result.line;
}
