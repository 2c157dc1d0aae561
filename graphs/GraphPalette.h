// The fixed colours of graph traces. A trace's colour depends only on the order in which it
// was added, so the same analysis always looks the same.
#pragma once

#include "graphs/Rgb.h"

#include <array>

inline constexpr std::array<Rgb, 10> TRACE_PALETTE = {{
    {255, 0, 0},
    {0, 128, 0},
    {0, 0, 255},
    {150, 150, 0},
    {0, 150, 150},
    {150, 0, 150},
    {138, 43, 226},
    {255, 140, 0},
    {218, 112, 214},
    {255, 215, 0},
}};

inline constexpr Rgb ALT_COLOUR = {0, 0, 255};
// The alternate of a blue trace cannot be blue as well.
inline constexpr Rgb ALT_COLOUR_FOR_BLUE = {150, 150, 0};

// Colour of the trace at this index; traces past the palette are black.
constexpr Rgb TraceColour(int index)
{
    return index >= 0 && index < static_cast<int>(TRACE_PALETTE.size()) ? TRACE_PALETTE[static_cast<size_t>(index)] : Rgb{};
}

constexpr Rgb AltColourFor(Rgb colour)
{
    return colour == ALT_COLOUR ? ALT_COLOUR_FOR_BLUE : ALT_COLOUR;
}
