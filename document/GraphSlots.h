// The ten graph slots of a document and which graph each holds. Slots are handed out in
// order as the analysis makes its graphs; the panes show them by number. A press on a
// graph is remembered here until its release.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

class Graph;
struct PaintedLayout;

constexpr int GRAPH_SLOTS = 10;

// What a slot's graph shows.
enum class SlotRole {
    None,               // blank, or not in use
    Spectrum,           // the recording's spectrum (both spectra in a comparison)
    FftOfFft,           // the tone-spacing graph of that spectrum
    SuppressedSpectrum, // the spectrum after narrowband suppression
    SuppressedFftOfFft, // its tone-spacing graph, on request
    IqRotate,           // the FFT-based correlation, on request
    PpmSweep,           // the sample-rate error sweep
    CyclicExtension,    // the fold of the cyclic extensions, always next to the sweep
};

// The role's name in reports ("spectrum", "ppm_sweep", ...); "" for None.
const char* SlotRoleName(SlotRole role);

class GraphSlots {
public:
    GraphSlots();
    ~GraphSlots();
    GraphSlots(const GraphSlots&) = delete;
    GraphSlots& operator=(const GraphSlots&) = delete;
    GraphSlots(GraphSlots&&) noexcept;
    GraphSlots& operator=(GraphSlots&&) noexcept;

    SlotRole RoleOf(int slot) const;
    bool IsSpectrum(int slot) const { return slot >= 0 && (slot == m_spectrumSlot || slot == m_suppressedSpectrumSlot); }
    // The graph of a slot in use, or null.
    const Graph* GraphIn(int slot) const;
    Graph* GraphIn(int slot);
    // graphIndex when pixel (px, py) of the pane showing that slot lies on the plot that the
    // pane's last paint laid out (`painted`), else -1; on a hit *x and *y are the graph
    // coordinates there (see FindGraphAt).
    int SlotAt(int graphIndex, const PaintedLayout& painted, int px, int py, double* x, double* y) const;

    // Destroys every graph and forgets every role and the press.
    void Clear();
    // A fresh graph in slot `slot` in place of whatever it held.
    Graph* Renew(int slot);
    // The next free slot, with a fresh graph; -1 when all ten are in use.
    int32_t Take();
    // Gives up the slot of `role` if it is the last one in use (another keeps its graph);
    // role becomes -1 then.
    void GiveUp(int32_t& role);

    std::array<std::unique_ptr<Graph>, GRAPH_SLOTS> m_graphs;
    int32_t m_slotCount = 0;
    int32_t m_spectrumSlot = -1;
    int32_t m_fftOfFftSlot = -1;
    int32_t m_iqRotateSlot = -1;
    int32_t m_symbolSlot = -1; // sweep graph here, cyclic-extension graph in the next slot
    int32_t m_suppressedSpectrumSlot = -1;
    int32_t m_suppressedFftOfFftSlot = -1;
    int32_t m_pressedSlot = -1; // where the button went down, until it comes up
    double m_pressX = 0.0;      // graph coordinates of the press
    double m_pressY = 0.0;
};
