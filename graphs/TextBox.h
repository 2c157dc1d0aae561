// The pixels a text covers, and the texts a paint has placed so far, so that no text is
// drawn over another.
#pragma once

#include "graphs/Surface.h"

#include <vector>

// Left and top included, right and bottom excluded.
struct TextBox {
    int left = 0, top = 0, right = 0, bottom = 0;

    bool Overlaps(const TextBox& other) const
    {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    friend bool operator==(const TextBox&, const TextBox&) = default;
};

// The cell of a text of this extent drawn at (x, y): upright it hangs down and right from
// the point; rotated it runs upwards from it (see Surface::TextOut).
inline TextBox TextCell(int x, int y, TextExtent extent, bool rotated)
{
    if (rotated)
        return {x, y - extent.width, x + extent.height, y};
    return {x, y, x + extent.width, y + extent.height};
}

class PlacedTexts {
public:
    bool IsFree(const TextBox& box) const
    {
        for (const TextBox& placed : m_boxes)
            if (placed.Overlaps(box))
                return false;
        return true;
    }
    void Add(const TextBox& box) { m_boxes.push_back(box); }

private:
    std::vector<TextBox> m_boxes;
};
