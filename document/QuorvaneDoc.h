// One open recording, comparison of two recordings, or synthetic recording: the facade
// through which the desktop program and the command-line tool drive the analysis. Its
// state is grouped in three records (the recording, what the analysis computed, the graph
// slots) beside its own four parameter sets, all private: front ends read results through
// Results() and RoleOf(), tests read the records through const views, and both change the
// document only through its commands and verbs. What a front end keeps for all its
// documents (defaults, the recordings read) comes in as an argument (Workspace.h).
//
// Its methods live in:
//   QuorvaneDoc.cpp          construction, emptying, TakeRecording, ShowGraphs, Serialize,
//                            Results, RoleOf
//   ResultReasons.cpp        why a figure of Results() is absent
//   QuorvaneDocAnalysis.cpp  RunAnalysis: DC removal, spectra, suppression, symbol analysis
//   QuorvaneDocGraphs.cpp    rebuilding the spectrum and symbol graphs
//   QuorvaneDocMouse.cpp     presses, clicks and wheel turns on the graphs
//   QuorvaneDocCommands.cpp  "View Params" (and SetViewParams) and "Analysis Params"
//   QuorvaneDocNew.cpp       File > New: comparison or synthetic recording
// and DocumentFile.cpp loads it through the readers of recording/; the .wav writer
// (recording/WavFile.h) stores it.
#pragma once

#include "document/AnalysisParams.h"
#include "document/AnalysisResults.h"
#include "document/AnalysisState.h"
#include "document/CompareParams.h"
#include "document/GenParams.h"
#include "document/GraphSlots.h"
#include "recording/Readers.h"
#include "recording/Recording.h"
#include "document/ViewParams.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Archive;
class DialogHost;
class RecordingList;
struct OpenResult;
struct ReadOptions;
struct SaveResult;
struct Workspace;

// What "Analysis Params" did to the document.
enum class AnalysisParamsOutcome {
    Kept,          // cancelled, or a comparison: nothing ran again
    Analysed,      // the analysis ran again with the values accepted
    LengthChanged, // a new maximum length: the document is empty, and its analysis values
                   // are to become the front end's defaults
};

// The FFT length of the spectra: the smallest power of two (at least 4) not below
// sampleRate / (rawFftBandwidth x 1.414), that figure first cut to half the samples.
int ChooseFftLength(double sampleRate, int32_t sampleCount, double rawFftBandwidth);

class CQuorvaneDoc {
public:
    CQuorvaneDoc();
    ~CQuorvaneDoc();
    CQuorvaneDoc(const CQuorvaneDoc&) = delete;
    CQuorvaneDoc& operator=(const CQuorvaneDoc&) = delete;

    // Destroys every graph and resets the slot bookkeeping.
    void ClearGraphSlots();
    // Releases the symbol analysis, both spectra and the suppressed channels.
    void FreeAnalysis();
    // Empties the document: graphs, analysis and channels. Header, auxi record, centre
    // frequency, calibration curves and parameter sets stay.
    void ClearRecording();

    // Loads from or stores to the archive, as its mode says. Loading reports every
    // decision on the console and leaves the document empty when the file is refused; it
    // reads with the defaults of `workspace` and lists the recording there, when given, and
    // otherwise with the document's own values. Returns false when the archive failed (a
    // read past the end of the file, a write error) or, when storing, when nothing was
    // written.
    bool Serialize(Archive& archive, Workspace* workspace = nullptr);

    // Turns the channels into results: DC removal, spectra, symbol analysis, graph slots.
    // Reports to the current job's progress (platform/Progress.h); cancelled, it throws
    // OperationCancelled with the previous results (and graphs) back in place.
    void RunAnalysis(double peak);

    // Rebuilds the spectrum graphs (and, withFftOfFft, the FFT-of-FFT graphs, keeping the
    // on-demand slot of the suppressed spectra's one) from the current results.
    void RebuildSpectrumGraphs(bool withFftOfFft);
    // Measures the FFT correlation again at the rate in use, and, withCeGraph, the noise, and
    // rebuilds the symbol graphs from the results: the sweep, the I/Q-rotate graph, if any,
    // and, withCeGraph, the cyclic-extension correlation graph.
    void RebuildSymbolGraphs(bool withCeGraph);

    // "View Params": the view dialog, then the graphs are rebuilt. The I/Q-rotate graph
    // gets a slot when newly shown and gives it up when hidden while it is the last one.
    void OnViewParams(DialogHost& host);
    // "Analysis Params": the analysis dialog, then the analysis runs again; a changed
    // maximum length instead empties the document, and the front end makes the values
    // its defaults.
    AnalysisParamsOutcome OnAnalysisParams(DialogHost& host);
    // File > New: a comparison of the recordings `workspace` lists or a synthetic recording
    // made with its defaults (the generator values accepted become its last ones). False
    // when the new document is to be discarded.
    bool OnNewDocument(DialogHost& host, Workspace& workspace);
    // A click on graph `slot` at graph coordinates (x, y), the press having been on the same
    // graph: sets the rate error, the LO rotation or the window shift, or pans the spectrum
    // and (Shift, Ctrl, Ctrl+Shift) edits the calibration curve. The modifiers are the key
    // states when the release is handled.
    void OnGraphClick(double x, double y, int slot, bool ctrl, bool shift);
    // A wheel turn of delta (multiples of 120, positive away from the user) at graph x of
    // `slot`: zooms the spectrum in the 1-1.5-2-3-5-7 sequence about the frequency there.
    void OnGraphWheel(int delta, int slot, double x);

    // A comparison's name for its window: "Compare a.wav with b.wav" ("Compare a.wav" for
    // one recording); empty for any other document or when the names are not known.
    std::string ComparisonTitle() const;

    // A drag on the spectrum that has not been let go: the view centre becomes centreAtPress
    // (MHz) moved against the pointer's shift of shiftX graph x units since the press, kept
    // inside the band, and the spectrum graphs are rebuilt. False when the centre stays as
    // it was.
    bool DragSpectrum(double centreAtPress, double shiftX);
    // Moves the spectrum view by `widths` of its width (positive: towards higher
    // frequencies), inside the band. False when it could not move.
    bool PanSpectrum(double widths);
    // As many wheel notches about the middle of the spectrum view (positive: narrower).
    void ZoomSpectrum(int notches);
    // The spectrum view back to the whole recorded band about the centre frequency.
    void ResetSpectrumView();

    // Fills the document with a synthetic recording made to `gen`, with the analysis and
    // view defaults of `workspace` (no analysis yet); false when it could not be made.
    bool GenerateRecording(const CgenParams& gen, const Workspace& workspace);

    // True when storing into a file of this name would write anything; otherwise *why
    // says what stops it.
    bool CanStore(const std::string& fileName, std::string* why) const;

    // --- What front ends read ---------------------------------------------------------------

    // The recording's facts and the last analysis's figures, as plain values.
    AnalysisResults Results() const;
    // What the graph in `slot` shows; SlotRole::None for a blank slot or one out of range.
    SlotRole RoleOf(int slot) const { return m_slots.RoleOf(slot); }
    bool IsSpectrumSlot(int slot) const { return m_slots.IsSpectrum(slot); }
    // Slots in use; the graph of each (null when blank).
    int SlotCount() const { return m_slots.m_slotCount; }
    const Graph* GraphIn(int slot) const { return m_slots.GraphIn(slot); }
    // graphIndex, or -1: whether pixel (px, py) of the pane showing that slot lies on the
    // plot its last paint laid out (`painted`); see FindGraphAt.
    int SlotAt(int graphIndex, const PaintedLayout& painted, int px, int py, double* x, double* y) const
    {
        return m_slots.SlotAt(graphIndex, painted, px, py, x, y);
    }

    // What the document holds, read-only: the recording, what the last analysis computed,
    // the graph slots (and the press they remember) and the four parameter sets.
    const Recording& GetRecording() const { return m_recording; }
    const AnalysisState& Analysis() const { return m_analysis; }
    const GraphSlots& Slots() const { return m_slots; }
    const CgenParams& GenParams() const { return m_genParams; }
    const CompareParams& CompareDialog() const { return m_compareDialog; }
    const CviewParams& ViewParams() const { return m_viewParams; }
    const CanalysisParams& AnalysisParams() const { return m_analysisParams; }

    // --- What front ends do besides the commands ----------------------------------------------

    // The button went down on graph `slot` at graph coordinates (x, y): remembered until the
    // release is handled (OnGraphClick), which compares its slot and measures from there.
    void PressGraph(int slot, double x, double y);
    // View values accepted as "View Params" accepts them (the document's calibration tables
    // stay its own), and the graphs rebuilt as after that dialog.
    void SetViewParams(const CviewParams& params);
    // Puts a recording made elsewhere (a generator, a test) in place of the document's, as a
    // reader does: with the analysis values it is to be analysed with, the view's tables then
    // following its curves; no analysis yet.
    void TakeRecording(Recording&& recording, const CanalysisParams& analysis);
    // Ready-made graphs in the first slots, in order, in place of whatever the document
    // showed (at most GRAPH_SLOTS): a document that only shows graphs, as panes and exports
    // are tried with.
    void ShowGraphs(std::vector<std::unique_ptr<Graph>> graphs);
    // The document asks its views to repaint through this, when set.
    void SetUpdateAllViews(std::function<void()> update) { m_updateAllViews = std::move(update); }

private:
    // Loading and saving are the document's own, kept apart in DocumentFile.cpp.
    friend OpenResult LoadRecording(CQuorvaneDoc& doc, Archive& archive, const std::filesystem::path& path,
                                    const ReadFunction& read, const ReadOptions& options, Workspace* workspace);
    friend SaveResult SaveRecording(CQuorvaneDoc& doc, const std::filesystem::path& path);
    // A drag let go on the plot is a click from the view of its press: the pane puts the
    // centre back, unredrawn, just before the click pans from there.
    friend class PaneMouse;
    // The list of recordings read and the document it holds know of each other.
    friend class RecordingList;

    void Analyse(double peak);
    void RemoveDcOffsets();
    void CreateSymbolAnalysis(ChannelSpan source);
    // Numbers the graph slots of a run from what it made.
    void AssignGraphSlots();
    bool MakeComparison(const Workspace& workspace);
    void FinishGraphClick();
    // The spectrum view's centre (Hz) kept inside the recorded band for the current width.
    double ClampedCentre(double centre) const;
    // Fills the symbol graphs' slots from what the symbol analysis returned: the sweep, the
    // I/Q-rotate graph, if any, and, withCeGraph, the cyclic-extension correlation graph
    // (with the plateau's place afterRun).
    void BuildSymbolGraphs(bool withCeGraph, bool afterRun);
    bool MakeSyntheticRecording(DialogHost& host, Workspace& workspace);
    void UpdateAllViews();
    void ExplainAbsentFigures(AnalysisResults& results) const;
    // Gives the I/Q-rotate graph a slot or takes it away as the view values now say, and
    // rebuilds the graphs: what accepted view values bring.
    void ApplyViewParams();

    std::function<void()> m_updateAllViews;
    Recording m_recording;
    AnalysisState m_analysis;
    GraphSlots m_slots;
    CgenParams m_genParams;
    CompareParams m_compareDialog;
    CviewParams m_viewParams;
    CanalysisParams m_analysisParams;
    RecordingList* m_listedIn = nullptr; // the list of recordings read that holds this one
};
