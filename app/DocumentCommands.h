// The document's own commands as the shell runs them: File > New, "View Params" and
// "Analysis Params". The one place where the shell calls into them.
#pragma once

class CQuorvaneDoc;
class DialogHost;

// False when the new document is to be discarded.
bool RunNewDocument(CQuorvaneDoc& doc, DialogHost& host);
void RunViewParams(CQuorvaneDoc& doc, DialogHost& host);
void RunAnalysisParams(CQuorvaneDoc& doc, DialogHost& host);
