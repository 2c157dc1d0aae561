#include "DocumentFixture.h"

#include "calibration/CalibrationTable.h"

TEST(DocumentLifecycle, AFreshDocumentHasNoSlotsAndTwoEmptyCurves)
{
    ApplicationState application;
    CQuorvaneDoc other;
    application.m_shared.m_documents.push_back(&other);
    {
        CQuorvaneDoc doc;
        for (int slot : {doc.m_slots.m_spectrumSlot, doc.m_slots.m_fftOfFftSlot, doc.m_slots.m_iqRotateSlot, doc.m_slots.m_symbolSlot,
                         doc.m_slots.m_suppressedSpectrumSlot, doc.m_slots.m_suppressedFftOfFftSlot, doc.m_slots.m_pressedSlot})
            EXPECT_EQ(slot, -1);
        EXPECT_EQ(doc.m_slots.m_slotCount, 0);
        EXPECT_EQ(doc.m_recording.m_channelCount, 0);
        ASSERT_TRUE(doc.m_recording.m_hereCalibration);
        ASSERT_TRUE(doc.m_recording.m_responseCalibration);
        EXPECT_TRUE(doc.m_recording.m_hereCalibration->m_points.empty());
        EXPECT_TRUE(doc.m_recording.m_responseCalibration->m_points.empty());
        EXPECT_FALSE(doc.m_recording.m_thereCalibration);
    }
    EXPECT_EQ(application.m_shared.m_documents.size(), 1u) << "an unlisted document leaves the list as it was";
    application.m_shared.m_documents.clear();
}

TEST(DocumentLifecycle, DestroyingAListedDocumentRemovesEveryEntryOfIt)
{
    ApplicationState application;
    auto doc = std::make_unique<CQuorvaneDoc>();
    CQuorvaneDoc other;
    auto& list = application.m_shared.m_documents;
    list = {doc.get(), &other, doc.get()};
    doc.reset();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front(), &other);
    list.clear();
}

TEST(DocumentLifecycle, ClearRecordingKeepsHeaderCentreAndParameters)
{
    CQuorvaneDoc doc;
    doc.m_recording.m_channels[0] = SampleChannel::Create(10, 1000);
    doc.m_recording.m_channels[1] = SampleChannel::Create(10, 1000);
    doc.m_recording.m_channelCount = 2;
    doc.m_recording.m_centreFrequency = 7.1e6;
    doc.m_recording.m_header.SampleRate = 1000;
    doc.m_viewParams.m_spectrumWidth = 2;
    doc.m_slots.m_slotCount = 3;
    doc.m_slots.m_spectrumSlot = 0;
    doc.ClearRecording();
    EXPECT_EQ(doc.m_recording.m_channelCount, 0);
    EXPECT_FALSE(doc.m_recording.m_channels[0]);
    EXPECT_FALSE(doc.m_recording.m_channels[1]);
    EXPECT_EQ(doc.m_slots.m_slotCount, 0);
    EXPECT_EQ(doc.m_slots.m_spectrumSlot, -1);
    EXPECT_EQ(doc.m_recording.m_centreFrequency, 7.1e6);
    EXPECT_EQ(doc.m_recording.m_header.SampleRate, 1000u);
    EXPECT_EQ(doc.m_viewParams.m_spectrumWidth, 2);
}
