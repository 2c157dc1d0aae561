// A graph with every element the painter draws, shaped like a VDSL2 spectrum: grid, labels,
// title, band labels D1 U1 D2 U2 D3, two markers (one a tick), three traces of which one has
// alternate-colour stretches, and their legend.
#pragma once

#include "GraphTestSupport.h"

#include <cmath>
#include <cstdint>
#include <vector>

inline constexpr double DEMO_MAX_MHZ = 20;
inline constexpr int DEMO_POINTS = 2048;

// Level of the demo spectrum at f MHz: xDSL bands raised over a falling floor, with noise.
inline double DemoLevelDb(double f, uint32_t& seed)
{
    seed = seed * 1664525u + 1013904223u;
    const double noise = (seed >> 8) / double(1 << 24) * 4 - 2;
    const bool downstream = (f > 0.14 && f < 3.75) || (f > 5.2 && f < 8.5) || (f > 12 && f < 17.664);
    return -110 + 8 * std::exp(-f / 4) + (downstream ? 30 - f : 0) + noise;
}

inline Graph MakeDemoGraph()
{
    Graph graph;
    graph.SetTitle("Spectrum of demo.wav, 2048 bins");
    graph.SetXFormat("%g M");
    graph.SetYFormat("%g dB");
    std::vector<double> x(DEMO_POINTS), level(DEMO_POINTS), floor(DEMO_POINTS), calibrated(DEMO_POINTS);
    std::vector<uint8_t> notched(DEMO_POINTS);
    uint32_t seed = 1;
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = DEMO_MAX_MHZ * static_cast<double>(i) / (DEMO_POINTS - 1);
        level[i] = DemoLevelDb(x[i], seed);
        floor[i] = -112 + 8 * std::exp(-x[i] / 4);
        calibrated[i] = level[i] - 15;
        // Carriers taken out by the notch, drawn in the alternate colour.
        notched[i] = (x[i] > 6.0 && x[i] < 7.0) || (x[i] > 14.2 && x[i] < 14.6);
    }
    AddPoints(graph, x, level, "Level");
    AddPoints(graph, x, floor, "Noise floor");
    AddPoints(graph, x, calibrated, "Calibrated", notched);
    const Rgb bandColour = {128, 128, 128};
    graph.SetBandLabel(3.75, "D1 down", "D1", bandColour);
    graph.SetBandLabel(5.2, "U1 up", "U1", bandColour);
    graph.SetBandLabel(8.5, "D2 down", "D2", bandColour);
    graph.SetBandLabel(12, "U2 up", "U2", bandColour);
    graph.SetBandLabel(17.664, "D3 down", "D3", bandColour);
    graph.AddMarker(10.0, {255, 0, 255}, false);
    graph.AddMarker(2.2, {0, 160, 0}, true);
    return graph;
}
