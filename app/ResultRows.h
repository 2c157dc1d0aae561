// The figures a results panel shows, as a list of labelled rows made from a document's
// Results() (the record the command line's summary is written from), so that both always
// agree. A new figure is one more row here; the panel lays out whatever rows it gets.
#pragma once

#include <QString>

#include <vector>

struct AnalysisResults;

struct ResultRow {
    QString label;
    QString value;
    bool headline = false; // one of the measured figures the panel shows larger
};

// `name` is the recording's file name or the document's title.
std::vector<ResultRow> ResultRows(const AnalysisResults& results, const QString& name);

// A value laid out for a narrow list: broken at spaces into lines of at most `width`
// characters (a single longer word keeps its own line), a remark in brackets on a line of
// its own.
QString WrappedValue(const QString& value, int width);

// The rows as text for the clipboard: "label: value", one row a line.
QString ResultRowsText(const std::vector<ResultRow>& rows);
