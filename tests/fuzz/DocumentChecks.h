// What no document may ever show, checked after a fuzz case or a bad-input test: a value
// that is not finite in a graph (bounds, points, markers, band edges), in the symbol
// results or in a console line. Also paints every graph onto a surface that draws nothing,
// as a repaint of the views would.
#pragma once

#include "graphs/GraphHitTest.h"
#include "platform/Trace.h"

#include <array>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class CQuorvaneDoc;

using PaintedLayouts = std::array<PaintedLayout, 10>;

// Empty when every graph and every symbol result of the document is finite; otherwise
// what is not, and where.
std::string NotFiniteInDocument(const CQuorvaneDoc& doc);

// Paints every graph of the document into a pane of width x height pixels; the layout of
// each slot's paint, as its pane would keep it.
PaintedLayouts PaintGraphs(const CQuorvaneDoc& doc, int width, int height);

// True when the text shows a number as printf writes one that is not finite ("nan",
// "-inf", ...).
bool ShowsNotFinite(std::string_view text);

// Collects the console for the lifetime of the object and keeps the first line that shows
// a value that is not finite, apart from lines that start with one of the exempt prefixes
// (lines that quote the file's own bytes, or name the refused value itself). Echoes the
// lines to stdout only when FUZZ_ECHO_CONSOLE is set; the previous sink is put back
// afterwards, echoing to stdout.
class ConsoleWatch {
public:
    explicit ConsoleWatch(std::initializer_list<std::string_view> exempt);
    ~ConsoleWatch();
    ConsoleWatch(const ConsoleWatch&) = delete;
    ConsoleWatch& operator=(const ConsoleWatch&) = delete;

    // Empty, or the first offending line.
    const std::string& Offending() const { return m_offending; }
    const std::string& Text() const { return m_text; }

private:
    std::vector<std::string_view> m_exempt;
    std::string m_offending;
    std::string m_text;
    TraceSink m_previous;
};
