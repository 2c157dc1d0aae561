// A 24-bit colour, written (red, green, blue) as everywhere in the graphs.
#pragma once

#include <cstdint>

struct Rgb {
    uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
