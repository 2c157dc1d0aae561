/*
 * Holds a document's graph slots: owning pointers to up to ten graphs, the count in use, the slot
 * number of each role, and the pending press. Slots are taken in order and only the last one can
 * be given back, so the slots below the count keep their graphs. RoleOf maps a slot number back to
 * a role by comparing it with each role's slot. SlotAt hands hit testing over the slots in use to
 * FindGraphAt.
 */
#include "document/GraphSlots.h"

#include "graphs/Graph.h"
#include "graphs/GraphHitTest.h"

#include <utility>

// Each role has one fixed report name; None falls out of the switch to the empty string.
const char* SlotRoleName(SlotRole role)
{
    switch (role) {
    case SlotRole::Spectrum:
        return "spectrum";
    case SlotRole::FftOfFft:
        return "fft_of_fft";
    case SlotRole::SuppressedSpectrum:
        return "suppressed_spectrum";
    case SlotRole::SuppressedFftOfFft:
        return "suppressed_fft_of_fft";
    case SlotRole::IqRotate:
        return "iq_rotate";
    case SlotRole::PpmSweep:
        return "ppm_sweep";
    case SlotRole::CyclicExtension:
        return "cyclic_extension";
    case SlotRole::None:
        break;
    }
    return "";
}

GraphSlots::GraphSlots() = default;
GraphSlots::~GraphSlots() = default;
GraphSlots::GraphSlots(GraphSlots&&) noexcept = default;
GraphSlots& GraphSlots::operator=(GraphSlots&&) noexcept = default;

SlotRole GraphSlots::RoleOf(int slot) const
{
    // A slot outside the count is not in use, so a stale role number there still reads as None.
    if (slot < 0 || slot >= m_slotCount)
        return SlotRole::None;
    // Unset roles hold -1 and a slot in use is never negative, so an unset role can never match.
    if (slot == m_spectrumSlot)
        return SlotRole::Spectrum;
    if (slot == m_fftOfFftSlot)
        return SlotRole::FftOfFft;
    if (slot == m_suppressedSpectrumSlot)
        return SlotRole::SuppressedSpectrum;
    if (slot == m_suppressedFftOfFftSlot)
        return SlotRole::SuppressedFftOfFft;
    if (slot == m_iqRotateSlot)
        return SlotRole::IqRotate;
    if (slot == m_symbolSlot)
        return SlotRole::PpmSweep;
    // The guard keeps an unset sweep slot (-1 + 1 = 0) from turning slot 0 into the
    // cyclic-extension graph.
    if (m_symbolSlot >= 0 && slot == m_symbolSlot + 1)
        return SlotRole::CyclicExtension;
    return SlotRole::None;
}

const Graph* GraphSlots::GraphIn(int slot) const
{
    // The GRAPH_SLOTS bound also keeps the array index in range if the count ever exceeds ten.
    return slot >= 0 && slot < m_slotCount && slot < GRAPH_SLOTS ? m_graphs[static_cast<size_t>(slot)].get() : nullptr;
}

Graph* GraphSlots::GraphIn(int slot)
{
    // Reuses the const lookup, so both overloads share one bounds check.
    return const_cast<Graph*>(std::as_const(*this).GraphIn(slot));
}

int GraphSlots::SlotAt(int graphIndex, const PaintedLayout& painted, int px, int py, double* x, double* y) const
{
    return FindGraphAt(m_graphs, m_slotCount, graphIndex, painted, px, py, x, y);
}

void GraphSlots::Clear()
{
    for (auto& graph : m_graphs)
        graph.reset();
    // The count and every role are reset together, so RoleOf cannot match a role to a slot that
    // was just emptied.
    m_slotCount = 0;
    m_spectrumSlot = -1;
    m_fftOfFftSlot = -1;
    m_iqRotateSlot = -1;
    m_symbolSlot = -1;
    m_suppressedSpectrumSlot = -1;
    m_suppressedFftOfFftSlot = -1;
    m_pressedSlot = -1;
    m_pressX = 0.0;
    m_pressY = 0.0;
}

Graph* GraphSlots::Renew(int slot)
{
    // There is no bounds check here: slot must lie in 0..GRAPH_SLOTS-1.
    m_graphs[static_cast<size_t>(slot)] = std::make_unique<Graph>();
    return m_graphs[static_cast<size_t>(slot)].get();
}

int32_t GraphSlots::Take()
{
    // Ten slots hold every layout the pipeline and the on-demand graphs make.
    if (m_slotCount >= GRAPH_SLOTS)
        return -1;
    const int32_t slot = m_slotCount++;
    Renew(slot);
    return slot;
}

void GraphSlots::GiveUp(int32_t& role)
{
    // Only the last slot in use can go; another one keeps its graph.
    if (role < 0 || role != m_slotCount - 1)
        return;
    m_graphs[static_cast<size_t>(role)].reset();
    --m_slotCount;
    // The role then holds no slot, so RoleOf and the rebuilds skip it until it is taken again.
    role = -1;
}
