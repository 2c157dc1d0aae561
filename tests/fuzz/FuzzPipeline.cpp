// The whole analysis on small fuzzed recordings: any 16-bit samples (at most a few
// thousand frames), any sample rate and centre frequency a file can state, and analysis
// and view values anywhere a dialog lets them be (the unranged ones anywhere at all).
// Runs the pipeline, then the mouse and the view dialog as the desktop program sends them,
// painting after each step; no value that is not finite may show in a graph, a result or a
// console line.
#include "DocumentChecks.h"
#include "FuzzCases.h"
#include "FuzzInput.h"
#include "PipelineCase.h"

#include "document/QuorvaneDoc.h"
#include "document/Workspace.h"
#include "platform/DialogHost.h"

namespace {

// Answers "View Params" with the second view block of the case, and "Compare Spectra"
// with Compare.
class ViewHost : public DialogHost {
public:
    explicit ViewHost(const PipelineCase& c) : m_case(c) {}
    DialogResult ShowModal(CanalysisParams&) override { return DialogResult::Cancel; }
    DialogResult ShowModal(CviewParams& params) override
    {
        m_case.ApplyView(params, 1);
        return DialogResult::Ok;
    }
    DialogResult ShowModal(CgenParams&) override { return DialogResult::Cancel; }
    DialogResult ShowModal(CompareParams&) override { return DialogResult::Ok; }

private:
    const PipelineCase& m_case;
};

} // namespace

std::string RunPipelineCase(const uint8_t* data, size_t size)
{
    // The refusal of an unusable symbol width names that width, whatever it is.
    if (size > PIPELINE_MAX_INPUT)
        return {};
    ConsoleWatch console({"Symbol analysis skipped: "});
    Workspace application;
    FuzzInput input(data, size);
    const PipelineCase c = PipelineCase::Read(input);

    CQuorvaneDoc doc;
    if (!c.Fill(doc, input))
        return {};
    std::string fault;
    PaintedLayouts painted{};
    auto check = [&](const char* after) {
        painted = PaintGraphs(doc, c.PaintWidth(), c.PaintHeight());
        if (fault.empty() && !NotFiniteInDocument(doc).empty())
            fault = NotFiniteInDocument(doc) + " after " + after;
    };
    doc.RunAnalysis(c.Peak());
    check("the analysis");
    for (int e = 0; e < PipelineCase::MOUSE_EVENTS; ++e) {
        c.SendMouse(doc, painted, e);
        check("a mouse event");
    }
    ViewHost host(c);
    doc.OnViewParams(host);
    check("View Params");

    if (c.m_flags & PipelineCase::COMPARE) {
        // The recording compared with a twin made from the same bytes (a recording is
        // listed once), both listed as the reader lists them.
        FuzzInput twinInput(data, size);
        PipelineCase::Read(twinInput);
        CQuorvaneDoc twin;
        c.Fill(twin, twinInput);
        twin.RunAnalysis(c.Peak());
        application.m_recordings.Add(doc);
        application.m_recordings.Add(twin);
        CQuorvaneDoc comparison;
        comparison.OnNewDocument(host, application);
        const PaintedLayouts comparisonPainted = PaintGraphs(comparison, c.PaintWidth(), c.PaintHeight());
        for (int e = 0; e < PipelineCase::MOUSE_EVENTS; ++e)
            c.SendMouse(comparison, comparisonPainted, e);
        comparison.OnViewParams(host);
        PaintGraphs(comparison, c.PaintWidth(), c.PaintHeight());
        if (fault.empty() && !NotFiniteInDocument(comparison).empty())
            fault = NotFiniteInDocument(comparison) + " in the comparison";
        application.m_recordings.Clear();
    }

    if (fault.empty() && !console.Offending().empty())
        fault = "a console line shows a value that is not finite: " + console.Offending();
    return fault;
}
