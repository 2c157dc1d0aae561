// Graphs and pane sizes over which the painter must keep every text legible, shared by the
// tests on the recording surface and on the Qt surface.
#pragma once

#include "DemoGraph.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <string>
#include <vector>

// Shaped like the graphs the analysis makes: a spectrum in dB with a band plan and a
// trace that fills the plot, a tone-spacing graph whose labels are wide negative numbers, a
// sweep with long legend names, and a graph with a long title and a dozen traces.
inline Graph FillingSpectrum()
{
    Graph graph = MakeDemoGraph();
    std::vector<double> x, y;
    for (int i = 0; i < 4000; ++i) {
        x.push_back(DEMO_MAX_MHZ * i / 3999.0);
        y.push_back(i % 2 ? -60 : -118);
    }
    AddPoints(graph, x, y, "Downstream 1 notched");
    return graph;
}

inline Graph WideYLabels()
{
    Graph graph;
    graph.SetTitle("FFT of FFT. X Tones per MHz. VDSL2 is 231.88 tones per MHz (231.88uS iFFT frame)");
    graph.SetYFormat("%g dB");
    std::vector<double> x, y;
    uint32_t seed = 3;
    for (int i = 0; i < 1024; ++i) {
        seed = seed * 1664525u + 1013904223u;
        x.push_back(i);
        y.push_back(-75 + (seed >> 8) / double(1 << 24) * 20 - (i % 97 == 0 ? 40 : 0));
    }
    AddPoints(graph, x, y, "");
    graph.AddMarker(231.88, {0, 0, 255}, false);
    return graph;
}

inline Graph LongNames()
{
    Graph graph;
    graph.SetYFormat("%g%%");
    for (int t = 0; t < 2; ++t) {
        std::vector<double> x, y;
        for (int i = -25; i <= 25; ++i) {
            x.push_back(i);
            y.push_back(100 - (i - 12) * (i - 12) * 0.02 - t * 0.1);
        }
        AddPoints(graph, x, y, "Ch" + std::to_string(t) + " +-  25ppm Sweep");
    }
    return graph;
}

inline Graph ManyTraces()
{
    Graph graph;
    graph.SetTitle("Spectrum Width =   2000KHz fileLength = 2001000, fftLength = 8192, sets = 244, power per   244.26Hz");
    graph.SetXFormat("%g K");
    graph.SetYFormat("%g dB");
    for (int t = 0; t < 12; ++t) {
        std::vector<double> x, y;
        for (int i = 0; i <= 200; ++i) {
            x.push_back(-1000 + 10 * i);
            y.push_back(-45 + 40 * std::sin(i * 0.05 + t));
        }
        AddPoints(graph, x, y, "Line " + std::to_string(t));
    }
    graph.SetBandLabel(-500, "Downstream 1", "D1", {0, 0, 255});
    graph.SetBandLabel(300, "Upstream 1", "U1", {0, 0, 255});
    return graph;
}

// The same graphs with the axis titles the analysis gives them, the y title reading up
// beside the tick labels and the x title below them.
inline Graph Titled(Graph graph, AxisTitle x, AxisTitle y)
{
    graph.SetAxisTitles(std::move(x), std::move(y));
    return graph;
}

struct GraphCase {
    const char* name;
    std::function<Graph()> make;
};

inline const GraphCase GRAPHS[] = {
    {"demo spectrum", MakeDemoGraph},
    {"spectrum filled by a trace", FillingSpectrum},
    {"wide y labels", WideYLabels},
    {"long legend names", LongNames},
    {"many traces", ManyTraces},
    {"spectrum with axis titles",
     [] { return Titled(FillingSpectrum(), {"Frequency", "MHz"}, {"Density", "dBFS/Hz"}); }},
    {"sweep with axis titles",
     [] { return Titled(LongNames(), {"Sample-rate error", "ppm"}, {"Plateau height", "%"}); }},
    {"many traces with axis titles",
     [] { return Titled(ManyTraces(), {"Frequency from centre", "kHz"}, {"Relative level", "dB"}); }},
};

struct PaneSize {
    int width, height;
};

// From the smallest pane the desktop program is meant for up to a whole window.
inline const PaneSize PANES[] = {{400, 250}, {450, 280}, {520, 233}, {640, 360}, {700, 300},
                          {800, 500}, {1000, 600}, {1400, 900}, {1900, 1000}};

