// A drawing surface for tests: it draws nothing, keeps every call as a record (with the pen,
// font and text colour in force at that moment) and measures text deterministically.
#pragma once

#include "graphs/Surface.h"
#include "graphs/TextBox.h"

#include <string>
#include <vector>

struct SurfaceCall {
    enum class Kind { Pen, Font, TextColour, Text, MoveTo, LineTo, Shade };
    Kind kind = Kind::MoveTo;
    int x = 0, y = 0;          // MoveTo and LineTo: the target; Text: the cell's corner
    int fromX = 0, fromY = 0;  // LineTo: the current point before the line; Shade: the top left corner (x, y the bottom right)
    Rgb colour;                // Shade: its colour; Pen: the new pen; TextColour: the new colour; Text: the text colour; LineTo: the pen
    SurfaceFont font;          // Font: the new font; Text: the font in use
    std::string text;          // Text only
    bool overLines = false;    // Text drawn by TextOutOverLines
};

class RecordingSurface : public Surface {
public:
    // Text measures CharWidth(height) per byte and the font's height; the default font
    // (height 0) counts as DEFAULT_FONT_HEIGHT.
    static constexpr int DEFAULT_FONT_HEIGHT = 16;
    static int CharWidth(int fontHeight);

    Rgb SelectPen(Rgb colour) override;
    SurfaceFont SelectFont(const SurfaceFont& font) override;
    void SetTextColour(Rgb colour) override;
    TextExtent GetTextExtent(const std::string& text) override;
    void TextOut(int x, int y, const std::string& text) override;
    void TextOutOverLines(int x, int y, const std::string& text) override;
    void ShadeRect(int left, int top, int right, int bottom, Rgb colour) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;

    const std::vector<SurfaceCall>& Calls() const { return m_calls; }
    std::vector<SurfaceCall> CallsOf(SurfaceCall::Kind kind) const;
    // The call of this kind whose text is exactly this, or null.
    const SurfaceCall* FindText(const std::string& text) const;
    // One readable line per call, e.g. "line 10 20 -> 30 20 (255, 0, 0)".
    std::string Log() const;
    // The pixels a recorded text covers, measured as GetTextExtent measures it.
    static TextBox BoxOf(const SurfaceCall& text);
    // Every pair of recorded texts whose cells overlap, as "\"a\" over \"b\"" lines.
    std::vector<std::string> OverlappingTexts() const;
    void Clear() { m_calls.clear(); }

    Rgb Pen() const { return m_pen; }
    const SurfaceFont& Font() const { return m_font; }

private:
    SurfaceCall& Record(SurfaceCall::Kind kind);

    std::vector<SurfaceCall> m_calls;
    Rgb m_pen;
    SurfaceFont m_font;
    Rgb m_textColour;
    int m_x = 0, m_y = 0;
};
