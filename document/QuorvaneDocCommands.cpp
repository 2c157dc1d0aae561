// The two document commands that edit its parameter sets.
#include "document/QuorvaneDoc.h"

#include "platform/DialogHost.h"
#include "platform/Progress.h"
#include "platform/Trace.h"

// Runs the two commands that edit the document's view and analysis parameters. OnViewParams edits
// m_viewParams in place through the dialog. SetViewParams copies given values but keeps this
// document's calibration table pointers. Both end in ApplyViewParams, which takes or gives up the
// I/Q-rotate slot and redraws. OnAnalysisParams either reruns the analysis when the maximum file
// length is unchanged, or clears the recording when it changed. A cancelled run restores the
// earlier values and passes the cancellation on.
void CQuorvaneDoc::OnViewParams(DialogHost& host)
{
    if (host.ShowModal(m_viewParams) != DialogResult::Ok)
        return;
    ApplyViewParams();
}

void CQuorvaneDoc::SetViewParams(const CviewParams& params)
{
    // The table pointers belong to this document's recording, not to params, so they are saved and
    // put back after the copy.
    CalibrationTable* here = m_viewParams.m_hereTable;
    CalibrationTable* there = m_viewParams.m_thereTable;
    m_viewParams = params;
    m_viewParams.m_hereTable = here;
    m_viewParams.m_thereTable = there;
    ApplyViewParams();
}

void CQuorvaneDoc::ApplyViewParams()
{
    // A slot of -1 means no I/Q-rotate graph; the symbol graphs are rebuilt so the FFT correlation
    // is redone with drawing data for the new slot.
    if (m_slots.m_iqRotateSlot == -1 && m_viewParams.m_showIqRotate) {
        // Only a document with an analysis has an I/Q-rotate graph to show.
        if (m_analysis.m_symbolAnalysis) {
            m_slots.m_iqRotateSlot = m_slots.Take();
            RebuildSymbolGraphs(false);
        }
    } else if (m_slots.m_iqRotateSlot >= 0 && !m_viewParams.m_showIqRotate) {
        m_slots.GiveUp(m_slots.m_iqRotateSlot);
    }
    // Passing true also takes or gives up the suppressed FFT-of-FFT slot to match m_showFftOfFft.
    RebuildSpectrumGraphs(true);
    UpdateAllViews();
}

AnalysisParamsOutcome CQuorvaneDoc::OnAnalysisParams(DialogHost& host)
{
    // A comparison document is reported as Kept without showing the dialog.
    if (m_recording.m_isComparison)
        return AnalysisParamsOutcome::Kept;
    const double maxFileLength = m_analysisParams.m_maxFileLength;
    // The dialog edits m_analysisParams in place, so this copy is the only way back if the run is
    // cancelled.
    const CanalysisParams before = m_analysisParams;
    const DialogResult result = host.ShowModal(m_analysisParams);
    // This check runs before the result is tested, so the notch level is reset even when the
    // dialog is cancelled.
    if (m_recording.m_channelCount < 2 && m_analysisParams.m_carrierNotchLevel != 0) {
        Trace("Error. We cant do Narrow Suppression without 2 channels currently\n");
        m_analysisParams.m_carrierNotchLevel = 0;
    }
    if (result != DialogResult::Ok)
        return AnalysisParamsOutcome::Kept;
    AnalysisParamsOutcome outcome = AnalysisParamsOutcome::LengthChanged;
    // Any change of the maximum length discards the recording instead of reanalysing it, and the
    // caller gets LengthChanged.
    if (m_analysisParams.m_maxFileLength == maxFileLength) {
        try {
            RunAnalysis(m_genParams.m_peakSignal);
        } catch (const OperationCancelled&) {
            // The previous results are back: so are the values they were computed with.
            m_analysisParams = before;
            throw;
        }
        RebuildSpectrumGraphs(true);
        outcome = AnalysisParamsOutcome::Analysed;
    } else {
        ClearRecording();
    }
    UpdateAllViews();
    return outcome;
}
