#include "symbol/FilterChain.h"

#include "samples/SampleChannel.h"

#include <utility>

void FilterChain::AddStage(FirFilter filter, int decimation, int repeat)
{
    m_stages.push_back(FilterStage{std::move(filter), decimation, repeat});
}

std::unique_ptr<SampleChannel> FilterChain::Apply(const SampleChannel& input) const
{
    const SampleChannel* current = &input;
    std::unique_ptr<SampleChannel> owned; // current, once it is no longer the input
    for (const FilterStage& stage : m_stages) {
        for (int i = 0; i < stage.m_repeat; ++i) {
            std::unique_ptr<SampleChannel> next;
            if (!stage.m_filter.Filter(&next, nullptr, *current, stage.m_decimation, 0, 0))
                return nullptr;
            owned = std::move(next);
            current = owned.get();
        }
    }
    // With nothing run the caller still gets a channel of its own rather than its input.
    return owned ? std::move(owned) : input.Clone();
}
