// File > New: a comparison of the open recordings' spectra, or a synthetic recording.
#include "document/QuorvaneDoc.h"

#include "calibration/CalibrationTable.h"
#include "document/Workspace.h"
#include "generator/CwCarriers.h"
#include "generator/VdslGenerator.h"
#include "platform/DialogHost.h"
#include "platform/Trace.h"
#include "spectral/ChannelSpectra.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// A recording's name in the list the comparison offers.
std::string OfferedName(const CQuorvaneDoc& doc, size_t index)
{
    // Carries out File > New. OnNewDocument first offers the open recordings for comparison, named
    // by file or by 1-based position. If that dialog is confirmed it builds the comparison;
    // otherwise it goes on to the dialog for a synthetic recording. MakeComparison clears the
    // document and builds one ChannelSpectra from the first pick's spectra, and from the second's
    // when it has any, using calibration tables copied into this document. GenerateRecording fills
    // two channels with a generated VDSL signal, fixed CW carriers and random CW stations,
    // splitting the peak level among them. It then resets the view to the full band at zero.
    return doc.GetRecording().m_fileName.empty() ? "Recording " + std::to_string(index + 1) : doc.GetRecording().m_fileName;
}

} // namespace

bool CQuorvaneDoc::OnNewDocument(DialogHost& host, Workspace& workspace)
{
    if (!workspace.m_recordings.Empty()) {
        std::vector<std::string> names;
        // names.size() before the push is the recording's position, so unnamed recordings are
        // numbered from 1.
        for (const CQuorvaneDoc* doc : workspace.m_recordings.Documents())
            names.push_back(OfferedName(*doc, names.size()));
        m_compareDialog.Offer(std::move(names));
        // Cancelling the comparison falls through to the synthetic recording dialog.
        if (host.ShowModal(m_compareDialog) == DialogResult::Ok)
            return MakeComparison(workspace);
    }
    return MakeSyntheticRecording(host, workspace);
}

bool CQuorvaneDoc::MakeComparison(const Workspace& workspace)
{
    // The recording is cleared first, so a failed pick leaves an empty document and returns false.
    ClearRecording();
    // The picks name recordings of the list as it was offered; more than two recordings
    // without a pick (or with a list changed since) give no comparison.
    const std::vector<CQuorvaneDoc*>& documents = workspace.m_recordings.Documents();
    // The open list must still match the one offered, or the stored indices could name other
    // recordings.
    if (documents.size() != m_compareDialog.m_recordings.size() || !m_compareDialog.PicksAreValid())
        return false;
    CQuorvaneDoc& first = *documents[static_cast<size_t>(m_compareDialog.m_first)];
    CQuorvaneDoc* second = m_compareDialog.m_second >= 0 ? documents[static_cast<size_t>(m_compareDialog.m_second)] : nullptr;
    // A recording emptied by a changed maximum length is still listed but has nothing to
    // compare.
    if (!first.m_analysis.m_spectra) {
        Trace("Nothing to compare: the first recording holds no spectrum\n");
        return false;
    }
    // A second recording without spectra is dropped and only the first is drawn.
    if (second && !second->m_analysis.m_spectra)
        second = nullptr;

    m_recording.m_isComparison = true;
    // The here table is copied by value into the document's existing table, while the there table
    // is created fresh. Edits in the comparison therefore do not reach the source recordings'
    // tables.
    m_recording.m_thereCalibration = std::make_unique<CalibrationTable>();
    m_recording.m_centreFrequency = first.m_recording.m_centreFrequency;
    m_recording.m_header.SampleRate = first.m_recording.m_header.SampleRate;
    m_recording.m_untruncatedLength = first.m_recording.m_untruncatedLength;
    *m_recording.m_hereCalibration = *first.m_recording.m_hereCalibration;
    // The second recording's own here table becomes this document's there table.
    if (second)
        *m_recording.m_thereCalibration = *second->m_recording.m_hereCalibration;

    m_viewParams.CopyViewValuesFrom(workspace.m_viewDefaults);
    m_viewParams.m_spectrumCentre = m_recording.m_centreFrequency / 1e6;
    m_viewParams.m_spectrumWidth = FullSpectrumWidthKHz(m_recording.m_header.SampleRate);
    m_viewParams.m_hereTable = m_recording.m_hereCalibration.get();
    m_viewParams.m_thereTable = m_recording.m_thereCalibration.get();

    // The new spectra refer to the tables this document owns, the same ones the view's pointers
    // are set to above.
    m_analysis.m_spectra = std::make_unique<ChannelSpectra>(*first.m_analysis.m_spectra, m_recording.m_hereCalibration.get(),
                                                 second ? second->m_analysis.m_spectra.get() : nullptr,
                                                 m_recording.m_thereCalibration.get());
    m_analysis.m_spectra->m_hereName = first.m_recording.m_fileName;
    if (second)
        m_analysis.m_spectra->m_thereName = second->m_recording.m_fileName;
    // m_thereBins of zero marks a second band with no overlap with the first.
    if (second && m_analysis.m_spectra->m_thereBins == 0)
        Trace("The second recording's band does not overlap the first's: only the first is drawn\n");
    // Only the plain spectrum slot is taken; a comparison has no suppressed or symbol graphs here.
    m_slots.m_spectrumSlot = m_slots.Take();
    RebuildSpectrumGraphs(false);
    return true;
}

std::string CQuorvaneDoc::ComparisonTitle() const
{
    const ChannelSpectra* spectra = m_analysis.m_spectra.get();
    // The title is empty unless this is a comparison with a named first recording.
    if (!m_recording.m_isComparison || !spectra || spectra->m_hereName.empty())
        return std::string();
    if (spectra->m_thereName.empty())
        return "Compare " + spectra->m_hereName;
    return "Compare " + spectra->m_hereName + " with " + spectra->m_thereName;
}

bool CQuorvaneDoc::MakeSyntheticRecording(DialogHost& host, Workspace& workspace)
{
    // A zero sample rate in the workspace's last parameters leaves this document's values in the
    // dialog.
    if (workspace.m_lastGenParams.m_sampleRateKHz != 0.0)
        m_genParams = workspace.m_lastGenParams;
    if (host.ShowModal(m_genParams) != DialogResult::Ok)
        return false;
    workspace.m_lastGenParams = m_genParams;
    // The analysis runs only when generation succeeds, yet a confirmed dialog returns true either
    // way.
    if (GenerateRecording(m_genParams, workspace))
        RunAnalysis(m_genParams.m_peakSignal);
    return true;
}

bool CQuorvaneDoc::GenerateRecording(const CgenParams& gen, const Workspace& workspace)
{
    m_genParams = gen;
    m_recording.m_generated = true;
    m_recording.m_file.reset();
    m_recording.m_rateCorrection = 0;
    m_recording.m_extraChunk = 0;
    m_analysisParams.CopyFrom(workspace.m_analysisDefaults);
    m_analysisParams.m_subcarrierSpacing = gen.m_carrierSpacing;
    m_analysisParams.m_cyclicExtension = gen.m_cyclicExtension;
    // kHz times seconds divided by 1000 gives megasamples: 2000 kHz for 10 s is 20 Ms. The maximum
    // length is raised to fit, though the cap below still applies.
    const double lengthMsamples = gen.m_sampleRateKHz * gen.m_recordingTime / 1000;
    if (lengthMsamples > m_analysisParams.m_maxFileLength)
        m_analysisParams.m_maxFileLength = lengthMsamples;

    ClearRecording();
    // Rounded to the nearest Hz: 2000.0004 kHz gives 2000000.
    const int32_t rate = static_cast<int32_t>(gen.m_sampleRateKHz * 1000 + 0.5);
    m_recording.m_header.SampleRate = static_cast<uint32_t>(rate);
    m_recording.m_header.NumChannels = 2;
    // The dialog allows 10 MS/s for 1000 s, more than an int counts.
    const double wanted = rate * gen.m_recordingTime;
    // Caps the double before the conversion so it stays inside int64 range.
    int64_t count = static_cast<int64_t>(std::min(wanted, 9.0e18));

    // The dB figures become amplitude ratios, and the three peaks add up to m_peakSignal. At 20 dB
    // VDSL and 0 dB CW the ratios are 10 and 1, so a peak of 12000 gives other 1000, VDSL 10000
    // and CW 1000.
    const double vdslRatio = std::pow(10.0, gen.m_vdslDbAbove / 20);
    const double cwRatio = std::pow(10.0, gen.m_cwDbAbove / 20);
    const double otherPeak = gen.m_peakSignal / (vdslRatio + 1 + cwRatio);
    const double vdslPeak = otherPeak * vdslRatio;
    const double cwPeak = otherPeak * cwRatio;

    // The limit is the maximum length in samples, capped at 4e8.
    const int64_t limit = static_cast<int64_t>(std::min(m_analysisParams.m_maxFileLength * 1e6, 4.0e8));
    if (wanted > limit) {
        Trace("Warning. Length truncated from %lld to %d samples\n", static_cast<long long>(count),
              static_cast<int>(limit));
        count = limit;
    }

    m_recording.m_channelCount = 2;
    const std::span<std::unique_ptr<SampleChannel>> channels(m_recording.m_channels.data(), 2);
    // The carrier spacing is scaled by the simulated ppm error: 10 ppm turns a spacing of 1000 Hz
    // into 1000.01 Hz.
    const bool made = GenerateVdsl(static_cast<int>(count), channels, rate, 2,
                                   gen.m_carrierSpacing * (gen.m_sdrPpmError / 1e6 + 1), gen.m_cyclicExtension,
                                   vdslPeak, otherPeak);
    // Both channels must exist, otherwise the partial recording is discarded.
    if (!made || !m_recording.m_channels[0] || !m_recording.m_channels[1]) {
        ClearRecording();
        return false;
    }
    const std::array<double, 3> frequencies = {gen.m_cwFrequency[0] * 1000, gen.m_cwFrequency[1] * 1000,
                                               gen.m_cwFrequency[2] * 1000};
    AddCwCarriers(static_cast<int>(count), channels, 2, frequencies, rate, cwPeak);
    AddRandomCwStations(static_cast<int>(count), channels, 2, gen.m_cwRandomStations, rate, cwPeak);

    m_viewParams.CopyViewValuesFrom(workspace.m_viewDefaults);
    // A synthetic recording is centred at 0 Hz, and it has no there table.
    m_viewParams.m_spectrumCentre = 0;
    m_viewParams.m_spectrumWidth = FullSpectrumWidthKHz(m_recording.m_header.SampleRate);
    m_viewParams.m_hereTable = m_recording.m_hereCalibration.get();
    m_viewParams.m_thereTable = nullptr;
    return true;
}
