// What saving over the file a recording came from would lose, decided from what the reader
// noted of the file; and the reader's refusal lines with their plain explanations.
#include "DocumentFixture.h"

#include "recording/RefusalText.h"
#include "document/SaveLoss.h"
#include "ScriptedHost.h"
#include "support/WavBuilder.h"

#include <functional>

namespace {

// Builds a chunk from the id's bytes, the size field PutU32 appends, and then `bytes` body bytes
// all set to 7. When `bytes` is odd, one more pad byte follows, so the next chunk starts on an
// even offset as RIFF requires. The size field still holds the unpadded length: Chunk("LIST", 9)
// gets a body of 9 bytes and 1 pad byte.
std::vector<uint8_t> Chunk(const std::string& id, size_t bytes)
{
    std::vector<uint8_t> chunk(id.begin(), id.end());
    PutU32(chunk, static_cast<uint32_t>(bytes));
    chunk.resize(chunk.size() + bytes + bytes % 2, 7);
    return chunk;
}

// Stereo ramps with a DC offset on each channel, the first frames of channel 1 replaced.
std::vector<int16_t> OffsetFrames(int frames, int16_t first, int16_t second, std::vector<int16_t> start = {})
{
    // RampFrames(frames, 2) is interleaved, so even indices belong to the first channel and get
    // `first` added, and odd indices get `second`. The `start` values then overwrite the first
    // channel's leading samples after the offset is added, so they are stored exactly as given,
    // full-scale extremes included.
    std::vector<int16_t> samples = RampFrames(frames, 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(samples[i] + (i % 2 ? second : first));
    for (size_t f = 0; f < start.size(); ++f)
        samples[2 * f] = start[f];
    return samples;
}

struct LossCase {
    const char* name;
    std::function<void(WavBuilder&)> make; // changes a stereo 16-bit file of 4000 frames
    double maxLength;                      // M samples
    // The exact lines WhatSavingWouldLose is expected to return, in order; an empty list means
    // saving over the source file loses nothing.
    std::vector<std::string> losses;
};

} // namespace

TEST_F(DocumentTest, SavingOverTheFileNamesWhatItWouldLose)
{
    // Mono files, kept "auxi" chunks and DC offsets alone lose nothing. Taking an offset off
    // counts as a loss only when it pushes samples past full scale, as in the clamped case. With
    // maxLength 0.001 the reader keeps 1,000 of the 4,000 frames, and the line reports the 3,000
    // it dropped.
    const std::vector<LossCase> cases = {
        {"plain stereo 16-bit", [](WavBuilder&) {}, 3.0, {}},
        {"mono, read as two channels", [](WavBuilder& w) { w.channels = 1; w.Samples16(RampFrames(4000, 1)); }, 3.0, {}},
        {"auxi kept", [](WavBuilder& w) { w.AddChunk("auxi", AuxiBody(7100000)); }, 3.0, {}},
        {"truncated", [](WavBuilder&) {}, 0.001, {"3,000 of its 4,000 frames (only the first 1,000 were read)"}},
        {"24-bit", [](WavBuilder& w) { w.Samples24(std::vector<int32_t>(8000, 40000)); }, 3.0,
         {"the precision of its 24-bit samples (they would be written as 16-bit)"}},
        {"float", [](WavBuilder& w) { w.SamplesFloat(std::vector<float>(8000, 0.25f)); }, 3.0,
         {"the precision of its 32-bit float samples (they would be written as 16-bit)"}},
        {"8-bit", [](WavBuilder& w) { w.Samples8(std::vector<uint8_t>(8000, 200)); }, 3.0,
         {"its 8-bit samples as they are (they would be written scaled, as 16-bit)"}},
        {"DC offsets", [](WavBuilder& w) { w.Samples16(OffsetFrames(4000, 300, -41)); }, 3.0, {}},
        // Mean 199.9: -32768 less 200 is clamped.
        {"DC shift clamped", [](WavBuilder& w) { w.Samples16(OffsetFrames(4000, 200, 0, {-32768, 32767})); }, 3.0,
         {"the exact samples of channel 1 (taking off its DC offset of 200 clamped some at full scale)"}},
        {"rcvr is never written", [](WavBuilder& w) { w.AddChunk("rcvr", std::vector<uint8_t>(4, 1)); }, 3.0,
         {"its \"rcvr\" chunk"}},
        {"24-bit mono with LIST before and cue after the samples, truncated",
         [](WavBuilder& w) {
             // One case that gathers three losses. Its maxLength of 0.002 keeps 2,000 of the 4,000
             // mono frames, the 24-bit samples lose precision, and the unwritten chunks are named
             // in file order with the repeated "LIST" listed twice.
             w.channels = 1;
             w.Samples24(std::vector<int32_t>(4000, -5000));
             w.chunksBeforeData = Chunk("LIST", 26);
             w.chunksAfterData = Chunk("cue ", 28);
             const std::vector<uint8_t> list = Chunk("LIST", 9);
             w.chunksAfterData.insert(w.chunksAfterData.end(), list.begin(), list.end());
         },
         0.002,
         {"2,000 of its 4,000 frames (only the first 2,000 were read)",
          "the precision of its 24-bit samples (they would be written as 16-bit)",
          "its \"LIST\", \"cue \" and \"LIST\" chunks"}},
    };
    for (const LossCase& c : cases) {
        // The reader uses the application's m_maxFileLength when it reads, so it must be set
        // before each case's Read and not after.
        m_application.m_analysisDefaults.m_maxFileLength = c.maxLength;
        WavBuilder wav;
        // Every case starts from stereo 16-bit ramps of 4000 frames; `make` may then replace the
        // samples, the channel count or the chunks.
        wav.Samples16(RampFrames(4000, 2));
        c.make(wav);
        // A fresh document per case, so nothing noted from the previous file carries into this
        // case's loss list.
        m_doc = std::make_unique<CQuorvaneDoc>();
        ASSERT_EQ(Read(wav.Bytes()).status, OpenStatus::Accepted) << c.name;
        EXPECT_EQ(WhatSavingWouldLose(m_doc->GetRecording()), c.losses) << c.name;

        // Once saved, the file holds what the document holds.
        ASSERT_TRUE(SaveRecording(*m_doc, m_folder / "rec.wav").written) << c.name;
        // After SaveRecording the document is expected to describe the file it just wrote, so a
        // second check finds nothing to lose in any case.
        EXPECT_EQ(WhatSavingWouldLose(m_doc->GetRecording()), std::vector<std::string>{}) << c.name;
    }
}

TEST_F(DocumentTest, ASaveWritesTheSamplesAsTheyWereStored)
{
    WavBuilder wav;
    // Offsets of -300 and -41, with the first sample of the first channel set to -32768, the most
    // negative 16-bit value.
    wav.Samples16(OffsetFrames(4000, -300, -41, {-32768}));
    const std::vector<uint8_t> bytes = wav.Bytes();
    ASSERT_EQ(Read(bytes).status, OpenStatus::Accepted);
    // Analysed again, the offsets taken off add up and still come back off exactly.
    ScriptedHost host;
    // The default Script answers Ok with no edit, so the parameters stay as they are and the
    // analysis simply runs a second time over the shifted samples.
    ASSERT_EQ(m_doc->OnAnalysisParams(host), AnalysisParamsOutcome::Analysed);
    // The recorded offsets are running totals over both analyses; saving must still undo them to
    // reproduce the original bytes.
    EXPECT_EQ(m_doc->GetRecording().m_dcShifts[0].offset, -306);
    EXPECT_EQ(m_doc->GetRecording().m_dcShifts[1].offset, -41);
    // In memory the first sample has moved off -32768. The byte comparison below shows that the
    // save restores it exactly, and WhatSavingWouldChange agrees that nothing differs.
    EXPECT_NE(Channel(0)[0], -32768);
    EXPECT_TRUE(WhatSavingWouldChange(m_doc->GetRecording()).empty());

    // copy.wav is written twice, the second time over itself, and then rec.wav is written. Each
    // result must match the original bytes byte for byte.
    for (const char* name : {"copy.wav", "copy.wav", "rec.wav"}) {
        ASSERT_TRUE(SaveRecording(*m_doc, m_folder / name).written) << name;
        EXPECT_EQ(ReadWholeFile(m_folder / name), std::string(bytes.begin(), bytes.end())) << name;
    }
}

TEST_F(DocumentTest, AGeneratedRecordingHasNoFileToLose)
{
    CgenParams gen;
    gen.m_sampleRateKHz = 100;
    gen.m_recordingTime = 0.05;
    TraceCapture quiet;
    ASSERT_TRUE(m_doc->GenerateRecording(gen, m_application));
    // A generated recording has no m_file, so WhatSavingWouldLose has no source file to compare
    // against and returns an empty list.
    EXPECT_FALSE(m_doc->GetRecording().m_file.has_value());
    EXPECT_TRUE(WhatSavingWouldLose(m_doc->GetRecording()).empty());
}

TEST_F(DocumentTest, ARefusalKeepsTheReadersLineAndExplainsIt)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string fileName;
        std::string line;  // the console's refusal line, without its end
        std::string plain; // the start of its explanation
        Refusal why;
    };
    // A 48-bit file with 96 data bytes, an extensible format tag (0xFFFE) without the extension
    // Extensible() would add, three channels, and a "RIFX" id. Each is refused with its own line
    // and Refusal value.
    WavBuilder wide;
    wide.bitsPerSample = 48;
    wide.data.assign(96, 1);
    WavBuilder extensible;
    extensible.audioFormat = 0xFFFE;
    extensible.Samples16(RampFrames(10, 2));
    WavBuilder threeChannels;
    threeChannels.channels = 3;
    threeChannels.Samples16(RampFrames(10, 3));
    WavBuilder notRiff;
    notRiff.chunkId = "RIFX";
    notRiff.Samples16(RampFrames(10, 2));
    // A file the reader accepts, used after the loop to show that an accepted read leaves
    // m_refusal empty.
    const std::vector<uint8_t> recording = WavBuilderBytes(1);
    const std::vector<Case> cases = {
        {"text file", std::vector<uint8_t>(100, 'x'), "notes.txt",
         "Invalid file extension. notes.txt is of no form read (WAV, RF64 and BW64 .wav; SigMF .sigmf-meta, .sigmf, "
         ".sigmf-data; SDRangel .sdriq; Raw I/Q .cf32, .cs16, .cs8, .cu8, .raw, .bin, .complex, .complex16s, "
         ".complex16u, .complex32s, .complex32u); raw I/Q samples under another name are read with their sample type "
         "given (--format)",
         "Only recordings are read",
         Refusal::NotWavName},
        {"empty file", {}, "empty.wav", "Rejected as the file holds 0 bytes, fewer than the 44 of a .wav header",
         "The file is too short to be a .wav recording", Refusal::TooShortForWav},
        {"not RIFF", notRiff.Bytes(), "x.wav", "Invalid ChunkID (NOT RIFF)", "The file does not begin as a RIFF",
         Refusal::NotRiff},
        {"48-bit", wide.Bytes(), "x.wav", "Rejected as its a 48 bit integer format (not 16 / 24 bits)",
         "Only 8-, 16-, 24- and 32-bit", Refusal::UnsupportedBits},
        {"extensible", extensible.Bytes(), "x.wav", "Rejected as its a compressed format", "The samples are compressed",
         Refusal::Compressed},
        {"three channels", threeChannels.Bytes(), "x.wav", "Rejected as there are more than 2 channels!",
         "The recording has more than two channels", Refusal::TooManyChannels},
    };
    for (const Case& c : cases) {
        m_doc = std::make_unique<CQuorvaneDoc>();
        const OpenResult result = Read(c.bytes, c.fileName);
        EXPECT_EQ(result.status, OpenStatus::Refused) << c.name;
        EXPECT_EQ(result.refusal, c.line) << c.name;
        EXPECT_EQ(result.why, c.why) << c.name;
        // result.refusal has no line end, so the console must hold the same text followed by a
        // newline.
        EXPECT_NE(m_console.find(c.line + "\n"), std::string::npos) << c.name;
        const std::string plain = PlainRefusal(result.why, result.refusal);
        // rfind(c.plain, 0) returns 0 only when `plain` starts with c.plain, so this checks the
        // start of the explanation and not its whole text.
        EXPECT_EQ(plain.rfind(c.plain, 0), 0u) << c.name << ": " << plain;
    }
    // A taken file leaves no refusal behind.
    m_doc = std::make_unique<CQuorvaneDoc>();
    const OpenResult taken = Read(recording);
    EXPECT_EQ(taken.status, OpenStatus::Accepted);
    EXPECT_EQ(m_doc->GetRecording().m_refusal, "");
    // A refusal whose line says it plainly already is given back as the reader traced it.
    EXPECT_EQ(PlainRefusal(Refusal::SigmfNotJson, "something else\n"), "something else");
}

TEST_F(DocumentTest, ResultsSayWhyAFigureIsAbsent)
{
    // With nothing loaded, every absent figure gives the same reason.
    const AnalysisResults empty = m_doc->Results();
    EXPECT_EQ(empty.m_noiseNotMeasurable, "no recording is loaded");
    EXPECT_EQ(empty.m_ppmNotMeasured, "no recording is loaded");
    EXPECT_EQ(empty.m_spectraNotMeasurable, "no recording is loaded");

    // Silence: the share cannot be measured, and one channel means no suppression.
    m_application.m_analysisDefaults.m_carrierNotchLevel = 0;
    WavBuilder silent;
    // 40,000 stereo frames of zeros.
    silent.Samples16(std::vector<int16_t>(2 * 40000, 0));
    ASSERT_EQ(Read(silent.Bytes()).status, OpenStatus::Accepted);
    const AnalysisResults results = m_doc->Results();
    EXPECT_FALSE(results.m_symbols.m_sharePercent.has_value());
    EXPECT_EQ(results.m_noiseNotMeasurable, "the recording is silent");
    EXPECT_EQ(results.m_clippingsNotMeasurable, "narrowband suppression is off (Carrier Notch level 0 dB)");
    // The spectra give no reason for being absent, so a silent recording is expected to still have
    // them.
    EXPECT_FALSE(results.m_spectraNotMeasurable.has_value());
    EXPECT_EQ(results.m_maxFileLength, 3.0);
    // 1 is the WAV format tag for integer PCM, the tag WavBuilder is expected to write for 16-bit
    // samples.
    EXPECT_EQ(results.m_audioFormat, 1);
}
