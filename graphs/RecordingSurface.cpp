/*
 * Records every drawing call as a SurfaceCall in m_calls instead of drawing anything, and keeps
 * the pen, font, text colour and current point so that each Text and LineTo record carries the
 * state in force when it was made. Text is measured from its byte count and the font height alone,
 * so layouts come out the same on every machine. Tests then read the records back: filtered by
 * kind, searched for a text, printed as a log, or checked for text cells that overlap.
 */
#include "graphs/RecordingSurface.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string ColourText(Rgb colour)
{
    char text[32];
    std::snprintf(text, sizeof text, "(%d, %d, %d)", colour.red, colour.green, colour.blue);
    return text;
}

std::string FontText(const SurfaceFont& font)
{
    return font.face + " " + std::to_string(font.height) + (font.rotated ? " rotated" : " upright");
}

}  // namespace

int RecordingSurface::CharWidth(int fontHeight)
{
    // Half the height, at least 1: height 0 counts as 16 and gives 8 pixels a byte, while height 1
    // gives 1 / 2 = 0, raised to 1.
    const int height = fontHeight == 0 ? DEFAULT_FONT_HEIGHT : fontHeight;
    return std::max(1, height / 2);
}

SurfaceCall& RecordingSurface::Record(SurfaceCall::Kind kind)
{
    // The reference points into m_calls and stays valid only until the next call is recorded, so
    // each caller fills it in before recording again.
    SurfaceCall& call = m_calls.emplace_back();
    call.kind = kind;
    return call;
}

Rgb RecordingSurface::SelectPen(Rgb colour)
{
    // A pen call is recorded even when the colour does not change; the old colour is returned so
    // the caller can restore it.
    Record(SurfaceCall::Kind::Pen).colour = colour;
    const Rgb previous = m_pen;
    m_pen = colour;
    return previous;
}

SurfaceFont RecordingSurface::SelectFont(const SurfaceFont& font)
{
    Record(SurfaceCall::Kind::Font).font = font;
    SurfaceFont previous = m_font;
    m_font = font;
    return previous;
}

void RecordingSurface::SetTextColour(Rgb colour)
{
    Record(SurfaceCall::Kind::TextColour).colour = colour;
    m_textColour = colour;
}

TextExtent RecordingSurface::GetTextExtent(const std::string& text)
{
    // Counts bytes, not characters, so a multi-byte UTF-8 character widens the text by more than
    // one character width; "hello" in the default font measures 5 × 8 = 40 by 16.
    const int height = m_font.height == 0 ? DEFAULT_FONT_HEIGHT : m_font.height;
    return {static_cast<int>(text.size()) * CharWidth(height), height};
}

void RecordingSurface::TextOut(int x, int y, const std::string& text)
{
    SurfaceCall& call = Record(SurfaceCall::Kind::Text);
    call.x = x;
    call.y = y;
    call.colour = m_textColour;
    call.font = m_font;
    call.text = text;
}

void RecordingSurface::TextOutOverLines(int x, int y, const std::string& text)
{
    TextOut(x, y, text);
    // back() is the record TextOut has just added.
    m_calls.back().overLines = true;
}

TextBox RecordingSurface::BoxOf(const SurfaceCall& text)
{
    const int height = text.font.height == 0 ? DEFAULT_FONT_HEIGHT : text.font.height;
    // Uses the font recorded with the text rather than the current one, with the same rule as
    // GetTextExtent, so a box matches what was measured when the text was drawn.
    const TextExtent extent{static_cast<int>(text.text.size()) * CharWidth(height), height};
    return TextCell(text.x, text.y, extent, text.font.rotated);
}

std::vector<std::string> RecordingSurface::OverlappingTexts() const
{
    const std::vector<SurfaceCall> texts = CallsOf(SurfaceCall::Kind::Text);
    std::vector<std::string> overlaps;
    // Each pair is tested once; the later text is named first, as the one drawn over the earlier.
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j)
            if (BoxOf(texts[i]).Overlaps(BoxOf(texts[j])))
                overlaps.push_back("\"" + texts[j].text + "\" over \"" + texts[i].text + "\"");
    return overlaps;
}

void RecordingSurface::ShadeRect(int left, int top, int right, int bottom, Rgb colour)
{
    SurfaceCall& call = Record(SurfaceCall::Kind::Shade);
    call.fromX = left;
    call.fromY = top;
    call.x = right;
    call.y = bottom;
    call.colour = colour;
}

void RecordingSurface::MoveTo(int x, int y)
{
    SurfaceCall& call = Record(SurfaceCall::Kind::MoveTo);
    // The current point is kept so that the next LineTo can record where its line starts.
    call.x = m_x = x;
    call.y = m_y = y;
}

void RecordingSurface::LineTo(int x, int y)
{
    SurfaceCall& call = Record(SurfaceCall::Kind::LineTo);
    call.fromX = m_x;
    call.fromY = m_y;
    call.colour = m_pen;
    call.x = m_x = x;
    call.y = m_y = y;
}

std::vector<SurfaceCall> RecordingSurface::CallsOf(SurfaceCall::Kind kind) const
{
    std::vector<SurfaceCall> calls;
    std::copy_if(m_calls.begin(), m_calls.end(), std::back_inserter(calls),
                 [kind](const SurfaceCall& call) { return call.kind == kind; });
    return calls;
}

const SurfaceCall* RecordingSurface::FindText(const std::string& text) const
{
    const auto found = std::find_if(m_calls.begin(), m_calls.end(), [&text](const SurfaceCall& call) {
        return call.kind == SurfaceCall::Kind::Text && call.text == text;
    });
    // The pointer points into m_calls and becomes invalid once another call is recorded or Clear
    // runs.
    return found == m_calls.end() ? nullptr : &*found;
}

std::string RecordingSurface::Log() const
{
    std::string log;
    for (const SurfaceCall& call : m_calls) {
        // Only text, move, shade and line entries use the position.
        const std::string at = std::to_string(call.x) + " " + std::to_string(call.y);
        switch (call.kind) {
        case SurfaceCall::Kind::Pen:
            log += "pen " + ColourText(call.colour);
            break;
        case SurfaceCall::Kind::Font:
            log += "font " + FontText(call.font);
            break;
        case SurfaceCall::Kind::TextColour:
            log += "text colour " + ColourText(call.colour);
            break;
        case SurfaceCall::Kind::Text:
            log += std::string(call.overLines ? "outlined text " : "text ") + at + " \"" + call.text + "\"";
            break;
        case SurfaceCall::Kind::MoveTo:
            log += "move " + at;
            break;
        case SurfaceCall::Kind::Shade:
            log += "shade " + std::to_string(call.fromX) + " " + std::to_string(call.fromY) + " -> " + at + " " +
                   ColourText(call.colour);
            break;
        case SurfaceCall::Kind::LineTo:
            log += "line " + std::to_string(call.fromX) + " " + std::to_string(call.fromY) + " -> " + at + " " +
                   ColourText(call.colour);
            break;
        }
        log += '\n';
    }
    return log;
}
