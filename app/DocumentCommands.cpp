#include "app/DocumentCommands.h"

#include "document/QuorvaneDoc.h"
#include "platform/DialogHost.h"

// WIRING: CQuorvaneDoc's OnNewDocument, OnViewParams and OnAnalysisParams are being added to
// the document while the shell is built. Until a command is declared there, the shell shows
// the command's dialog and repaints (File > New makes nothing); once it is, it is called.
// When all three are in the document, these templates reduce to plain calls.
namespace {

template <class Doc>
bool NewDocument(Doc& doc, DialogHost& host)
{
    if constexpr (requires { doc.OnNewDocument(host); })
        return doc.OnNewDocument(host);
    else
        return false;
}

template <class Doc>
void ViewParams(Doc& doc, DialogHost& host)
{
    if constexpr (requires { doc.OnViewParams(host); }) {
        doc.OnViewParams(host);
    } else if (host.ShowModal(doc.m_viewParams) == DialogResult::Ok && doc.m_updateAllViews) {
        doc.m_updateAllViews();
    }
}

template <class Doc>
void AnalysisParams(Doc& doc, DialogHost& host)
{
    if constexpr (requires { doc.OnAnalysisParams(host); }) {
        doc.OnAnalysisParams(host);
    } else if (!doc.m_isComparison) {
        host.ShowModal(doc.m_analysisParams);
    }
}

} // namespace

bool RunNewDocument(CQuorvaneDoc& doc, DialogHost& host) { return NewDocument(doc, host); }
void RunViewParams(CQuorvaneDoc& doc, DialogHost& host) { ViewParams(doc, host); }
void RunAnalysisParams(CQuorvaneDoc& doc, DialogHost& host) { AnalysisParams(doc, host); }
