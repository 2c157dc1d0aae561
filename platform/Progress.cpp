/*
 * Keeps one process-wide pointer to the current Progress, which ProgressScope sets and puts back;
 * the free functions reach the job through it and return at once when it is null. Reports that
 * check throw OperationCancelled once Cancel was called. Counters are relaxed atomics, and only
 * the stage name sits under the mutex.
 */
#include "platform/Progress.h"

#include <algorithm>

namespace {
std::atomic<Progress*> g_current{nullptr};
} // namespace

std::string Progress::Stage() const
{
    const std::lock_guard lock(m_mutex);
    return m_stage;
}

double Progress::Fraction() const
{
    const uint64_t total = m_total.load(std::memory_order_relaxed);
    // A stage begun with total 0 has no measure, so it reads as 0 rather than dividing by zero.
    if (total == 0)
        return 0.0;
    // Add may count past the total: 120 done of 100 reads as 1, not 1.2.
    return std::min(1.0, static_cast<double>(m_done.load(std::memory_order_relaxed)) / static_cast<double>(total));
}

void Progress::Begin(const char* stage, uint64_t total)
{
    {
        const std::lock_guard lock(m_mutex);
        m_stage = stage;
    }
    SetTotal(total);
}

void Progress::Add(uint64_t units)
{
    m_done.fetch_add(units, std::memory_order_relaxed);
}

void Progress::SetTotal(uint64_t total)
{
    // Done is cleared first, so a reader in between sees 0 of the old total rather than old work
    // against the new length.
    m_done.store(0, std::memory_order_relaxed);
    m_total.store(total, std::memory_order_relaxed);
}

ProgressScope::ProgressScope(Progress& progress) : m_previous(g_current.exchange(&progress)) {}

ProgressScope::~ProgressScope()
{
    // Putting back the replaced pointer lets nested scopes unwind in reverse order.
    g_current.store(m_previous);
}

void CheckCancelled()
{
    const Progress* progress = g_current.load(std::memory_order_acquire);
    if (progress && progress->Cancelled())
        throw OperationCancelled();
}

void ProgressStage(const char* stage, uint64_t total)
{
    if (Progress* progress = g_current.load(std::memory_order_acquire)) {
        // The check comes before the stage is renamed, while ProgressAdd checks after counting.
        CheckCancelled();
        progress->Begin(stage, total);
    }
}

void ProgressAdd(uint64_t units)
{
    if (Progress* progress = g_current.load(std::memory_order_acquire)) {
        progress->Add(units);
        CheckCancelled();
    }
}

bool JobMayBeCancelled()
{
    return g_current.load(std::memory_order_acquire) != nullptr;
}

void ProgressTotal(uint64_t total)
{
    if (Progress* progress = g_current.load(std::memory_order_acquire))
        progress->SetTotal(total);
}
