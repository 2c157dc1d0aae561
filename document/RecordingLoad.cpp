/*
 * Helps load a recording file into a document. LimitFrames resets the analysis parameters to the
 * shared defaults and caps the frame count at their maximum length. CreateChannels allocates one
 * uninitialised channel per channel in the file. FinishRecordingLoad duplicates a mono channel,
 * loads the calibrations, resets the view and runs the analysis, then adds the document to the
 * shared list. RefuseRead traces a failure and keeps the first message per thread until
 * TakeReadRefusal hands it over and clears it.
 */
#include "document/RecordingLoad.h"

#include "calibration/CalibrationTable.h"
#include "document/QuorvaneDoc.h"
#include "document/SharedState.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <utility>
#include <limits>

int64_t LimitFrames(CQuorvaneDoc& doc, int64_t frames)
{
    // The document's own analysis parameters, including its maximum length, are replaced by the
    // shared defaults before the limit is read.
    if (g_sharedState && g_sharedState->m_analysisDefaults)
        doc.m_analysisParams.CopyFrom(*g_sharedState->m_analysisDefaults);
    const double wanted = doc.m_analysisParams.m_maxFileLength * 1000000.0;
    // A negative maximum length clamps to 0 frames.
    const int64_t limit = std::clamp<int64_t>(static_cast<int64_t>(std::min<double>(wanted, MAX_RECORDING_FRAMES)), 0,
                                              MAX_RECORDING_FRAMES);
    if (frames <= limit)
        return frames;
    Trace("Warning. Length truncated from %lld to %lld samples\n", static_cast<long long>(frames),
          static_cast<long long>(limit));
    // The document keeps a 32-bit count for the spectrum's label; an RF64 file may hold
    // more frames than that, and the label then shows the largest count it can.
    doc.m_recording.m_untruncatedLength =
        static_cast<int32_t>(std::min<int64_t>(frames, std::numeric_limits<int32_t>::max()));
    return limit;
}

bool CreateChannels(Recording& recording, int channels, int64_t frames, double sampleRate)
{
    for (int c = 0; c < channels; ++c) {
        auto& slot = recording.m_channels[static_cast<size_t>(c)];
        // m_channelCount grows after each success, so after a failure it counts only the channels
        // already made.
        slot = SampleChannel::Create(static_cast<int32_t>(frames), sampleRate, SampleFill::Uninitialised);
        if (!slot) {
            RefuseRead("ERROR. Not enough memory for %d samples per channel\n", static_cast<int>(frames));
            return false;
        }
        recording.m_channelCount = c + 1;
    }
    return true;
}

void FinishRecordingLoad(CQuorvaneDoc& doc, const std::string& fileName, const std::string& filePath)
{
    Recording& recording = doc.m_recording;
    if (recording.m_channelCount == 1) {
        // A mono file is cloned into the second channel so later code always finds two channels.
        recording.m_channels[1] = recording.m_channels[0]->Clone();
        if (!recording.m_channels[1]) {
            RefuseRead("ERROR. Not enough memory for %d samples per channel\n",
                       static_cast<int>(recording.m_channels[0]->m_count));
            doc.ClearRecording();
            return;
        }
        recording.m_channelCount = 2;
    }

    recording.m_fileName = fileName;
    recording.m_hereCalibration->SetRecording(fileName, filePath);
    recording.m_hereCalibration->LoadViewFile();
    recording.m_responseCalibration->SetRecording(fileName, filePath);
    // When a response table is found, it is shifted so its value at the centre frequency becomes
    // zero: 2.5 there shifts every value by -2.5.
    if (recording.m_responseCalibration->FindAndLoad() > 0) {
        const double atCentre = recording.m_responseCalibration->Interpolate(recording.m_centreFrequency);
        recording.m_responseCalibration->OffsetValues(-atCentre);
    }

    CviewParams& view = doc.m_viewParams;
    if (g_sharedState && g_sharedState->m_viewDefaults)
        view.CopyViewValuesFrom(*g_sharedState->m_viewDefaults);
    view.m_spectrumCentre = recording.m_centreFrequency / 1000000.0;
    view.m_hereTable = recording.m_hereCalibration.get();
    view.m_thereTable = recording.m_thereCalibration.get();
    view.m_spectrumWidth = FullSpectrumWidthKHz(recording.m_header.SampleRate);
    // A recording centred at 0 Hz shows the I/Q-rotate graph.
    if (recording.m_centreFrequency == 0.0)
        view.m_showIqRotate = true;

    // File recordings are analysed with a fixed peak of 16383.
    doc.RunAnalysis(16383.0);
    if (g_sharedState)
        g_sharedState->m_documents.push_back(&doc);
}

namespace {
// Reads run on whichever thread the front end chose; each keeps its own line.
thread_local std::string t_readRefusal;
} // namespace

void RefuseRead(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    Trace("%s", line);
    // Only the first refusal is kept until taken. vsnprintf cuts messages to 511 characters, and
    // trailing newlines are stripped.
    if (t_readRefusal.empty()) {
        t_readRefusal = line;
        while (!t_readRefusal.empty() && t_readRefusal.back() == '\n')
            t_readRefusal.pop_back();
    }
}

std::string TakeReadRefusal()
{
    // The message is returned and the slot left empty, so the next read on this thread starts
    // fresh.
    return std::exchange(t_readRefusal, std::string());
}
