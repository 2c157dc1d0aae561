// Building graphs for the tests from short lists of values.
#pragma once

#include "graphs/Graph.h"
#include "graphs/GraphHitTest.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline std::unique_ptr<double[]> Values(const std::vector<double>& values)
{
    auto array = std::make_unique<double[]>(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        array[i] = values[i];
    return array;
}

inline int AddPoints(Graph& graph, const std::vector<double>& x, const std::vector<double>& y,
                     const std::string& name = "t", const std::vector<uint8_t>& flags = {})
{
    std::unique_ptr<uint8_t[]> altFlags;
    if (!flags.empty()) {
        altFlags = std::make_unique<uint8_t[]>(flags.size());
        for (size_t i = 0; i < flags.size(); ++i)
            altFlags[i] = flags[i];
    }
    return graph.AddTrace(static_cast<int>(x.size()), Values(x), Values(y), name, std::move(altFlags));
}

// x in the middle of pixel column c of a paint's layout, so that truncation lands on c
// whatever the rounding.
inline double XAtColumn(const PaintedLayout& layout, int c)
{
    return (c + 0.5) / layout.xScale - layout.xOffset;
}

inline double YAtRow(const PaintedLayout& layout, int r)
{
    return layout.yTop - (r + 0.5) / layout.yScale;
}
