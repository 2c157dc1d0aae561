/*
 * Checks a document's life outside the reader: what a fresh one holds, how RecordingList tracks
 * documents as they are added, moved and destroyed, and what ClearRecording keeps. It also checks
 * Serialize as the load entry for .wav data held in memory. Each test builds its own Workspace, so
 * no listing carries over between tests.
 */
#include "DocumentFixture.h"

#include "calibration/CalibrationTable.h"
#include "platform/Archive.h"
#include "support/WavBuilder.h"

TEST(DocumentLifecycle, AFreshDocumentHasNoSlotsAndTwoEmptyCurves)
{
    Workspace application;
    CQuorvaneDoc other;
    // `other` is listed so the check below can see that destroying an unlisted document leaves the
    // list's entry alone.
    application.m_recordings.Add(other);
    {
        CQuorvaneDoc doc;
        for (int slot : {doc.Slots().m_spectrumSlot, doc.Slots().m_fftOfFftSlot, doc.Slots().m_iqRotateSlot, doc.Slots().m_symbolSlot,
                         doc.Slots().m_suppressedSpectrumSlot, doc.Slots().m_suppressedFftOfFftSlot, doc.Slots().m_pressedSlot})
            EXPECT_EQ(slot, -1);
        EXPECT_EQ(doc.Slots().m_slotCount, 0);
        EXPECT_EQ(doc.GetRecording().m_channelCount, 0);
        ASSERT_TRUE(doc.GetRecording().m_hereCalibration);
        ASSERT_TRUE(doc.GetRecording().m_responseCalibration);
        EXPECT_TRUE(doc.GetRecording().m_hereCalibration->Points().empty());
        EXPECT_TRUE(doc.GetRecording().m_responseCalibration->Points().empty());
        EXPECT_FALSE(doc.GetRecording().m_thereCalibration);
    }
    EXPECT_EQ(application.m_recordings.Size(), 1u) << "an unlisted document leaves the list as it was";
    application.m_recordings.Clear();
}

TEST(DocumentLifecycle, ADocumentIsListedOnceAndTakenOffWhenDestroyed)
{
    Workspace application;
    auto doc = std::make_unique<CQuorvaneDoc>();
    CQuorvaneDoc other;
    RecordingList& list = application.m_recordings;
    list.Add(*doc);
    list.Add(other);
    list.Add(*doc);
    EXPECT_EQ(list.Documents(), (std::vector<CQuorvaneDoc*>{doc.get(), &other})) << "listed again, it keeps its place";
    // Destroying the document takes it off the list with no call to remove it.
    doc.reset();
    ASSERT_EQ(list.Size(), 1u);
    EXPECT_EQ(list.Documents().front(), &other);

    // A document listed elsewhere moves; one that outlives its list is listed nowhere.
    auto elsewhere = std::make_unique<RecordingList>();
    // Adding `other` to a second list takes it off the first, so `list` is empty afterwards.
    elsewhere->Add(other);
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(elsewhere->Size(), 1u);
    // Destroying `elsewhere` while `other` lives leaves `other` listed nowhere, so it can be added
    // to `list` again and is counted once.
    elsewhere.reset();
    list.Add(other);
    EXPECT_EQ(list.Size(), 1u);
    list.Clear();
}

TEST(DocumentLifecycle, ClearRecordingKeepsHeaderCentreAndParameters)
{
    Recording recording;
    for (size_t c = 0; c < 2; ++c) {
        recording.m_channels[c] = SampleChannel::Create(4000, 1000);
        const std::vector<int16_t> ramp = RampFrames(4000, 1);
        std::copy(ramp.begin(), ramp.end(), recording.m_channels[c]->Samples().begin());
    }
    recording.m_channelCount = 2;
    recording.m_centreFrequency = 7.1e6;
    recording.m_header.SampleRate = 1000;
    CQuorvaneDoc doc;
    doc.TakeRecording(std::move(recording), CanalysisParams());
    {
        TraceCapture quiet;
        // The analysis fills the slots that ClearRecording must empty, and the trace it prints is
        // swallowed.
        doc.RunAnalysis(FULL_SCALE);
    }
    CviewParams view = doc.ViewParams();
    // A view setting is changed by hand, to see that ClearRecording keeps it alongside the centre
    // frequency and header.
    view.m_spectrumWidth = 2;
    doc.SetViewParams(view);
    ASSERT_GT(doc.Slots().m_slotCount, 0);
    ASSERT_EQ(doc.Slots().m_spectrumSlot, 0);
    doc.ClearRecording();
    EXPECT_EQ(doc.GetRecording().m_channelCount, 0);
    EXPECT_FALSE(doc.GetRecording().m_channels[0]);
    EXPECT_FALSE(doc.GetRecording().m_channels[1]);
    EXPECT_EQ(doc.Slots().m_slotCount, 0);
    EXPECT_EQ(doc.Slots().m_spectrumSlot, -1);
    EXPECT_EQ(doc.GetRecording().m_centreFrequency, 7.1e6);
    EXPECT_EQ(doc.GetRecording().m_header.SampleRate, 1000u);
    EXPECT_EQ(doc.ViewParams().m_spectrumWidth, 2);
}

// Serialize is the document's load entry: the .wav reader, then the rest of the load and the
// analysis, as File > Open does; false only when the file ended early.
TEST(DocumentLifecycle, SerializeReadsAndAnalysesAWavRecording)
{
    WavBuilder good;
    good.Samples16(RampFrames(4000, 2));
    std::vector<uint8_t> endsEarly = WavBuilder().Samples16(RampFrames(40, 2)).Bytes();
    // Offset 16 holds the fmt chunk's size in a standard RIFF header. Only its low byte is
    // written, which turns a size of 16 into 216.
    endsEarly[16] = 16 + 200; // a fmt chunk claiming 200 bytes the file does not have
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool read;    // what Serialize returns
        bool listed;  // in the list of recordings, analysed
    };
    // REC.WAV is read just like rec.wav, so the name's case does not matter. The 27 bytes of 'x'
    // make Serialize return true but give no recording, so nothing is listed or analysed.
    for (const Case& c : {Case{"rec.wav", good.Bytes(), true, true}, Case{"REC.WAV", good.Bytes(), true, true},
                          Case{"notes.wav", std::vector<uint8_t>(27, 'x'), true, false},
                          Case{"short.wav", endsEarly, false, false}}) {
        Workspace application;
        TraceCapture console;
        CQuorvaneDoc doc;
        std::unique_ptr<Archive> archive = Archive::FromMemory(c.name, c.bytes);
        EXPECT_EQ(doc.Serialize(*archive, &application), c.read) << c.name;
        EXPECT_EQ(application.m_recordings.Size(), c.listed ? 1u : 0u) << c.name;
        EXPECT_EQ(doc.GetRecording().m_channelCount, c.listed ? 2 : 0) << c.name;
        EXPECT_EQ(doc.SlotCount() > 0, c.listed) << c.name;
        EXPECT_EQ(doc.Results().m_frames, c.listed ? 4000 : 0) << c.name;
    }
}
