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
    const int height = fontHeight == 0 ? DEFAULT_FONT_HEIGHT : fontHeight;
    return std::max(1, height / 2);
}

Rgb RecordingSurface::SelectPen(Rgb colour)
{
    SurfaceCall call;
    call.kind = SurfaceCall::Kind::Pen;
    call.colour = colour;
    m_calls.push_back(std::move(call));
    const Rgb previous = m_pen;
    m_pen = colour;
    return previous;
}

SurfaceFont RecordingSurface::SelectFont(const SurfaceFont& font)
{
    SurfaceCall call;
    call.kind = SurfaceCall::Kind::Font;
    call.font = font;
    m_calls.push_back(std::move(call));
    SurfaceFont previous = m_font;
    m_font = font;
    return previous;
}

void RecordingSurface::SetTextColour(Rgb colour)
{
    SurfaceCall call;
    call.kind = SurfaceCall::Kind::TextColour;
    call.colour = colour;
    m_calls.push_back(std::move(call));
    m_textColour = colour;
}

TextExtent RecordingSurface::GetTextExtent(const std::string& text)
{
    const int height = m_font.height == 0 ? DEFAULT_FONT_HEIGHT : m_font.height;
    return {static_cast<int>(text.size()) * CharWidth(height), height};
}

void RecordingSurface::TextOut(int x, int y, const std::string& text)
{
    SurfaceCall call;
    call.kind = SurfaceCall::Kind::Text;
    call.x = x;
    call.y = y;
    call.colour = m_textColour;
    call.font = m_font;
    call.text = text;
    m_calls.push_back(std::move(call));
}

void RecordingSurface::MoveTo(int x, int y)
{
    SurfaceCall call;
    call.kind = SurfaceCall::Kind::MoveTo;
    call.x = x;
    call.y = y;
    m_calls.push_back(std::move(call));
    m_x = x;
    m_y = y;
}

void RecordingSurface::LineTo(int x, int y)
{
    SurfaceCall call;
    call.kind = SurfaceCall::Kind::LineTo;
    call.x = x;
    call.y = y;
    call.fromX = m_x;
    call.fromY = m_y;
    call.colour = m_pen;
    m_calls.push_back(std::move(call));
    m_x = x;
    m_y = y;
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
    return found == m_calls.end() ? nullptr : &*found;
}

std::string RecordingSurface::Log() const
{
    std::string log;
    for (const SurfaceCall& call : m_calls) {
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
            log += "text " + at + " \"" + call.text + "\"";
            break;
        case SurfaceCall::Kind::MoveTo:
            log += "move " + at;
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
