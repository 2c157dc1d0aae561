// Filters applied one after another, such as the half-band stage the generator repeats
// once per doubling of its oversampled rate.
#pragma once

#include "symbol/FirFilter.h"

#include <memory>
#include <vector>

class SampleChannel;

struct FilterStage {
    FirFilter m_filter;   // with its taps set
    int m_decimation = 1; // keep every m_decimation-th output
    int m_repeat = 1;     // times in a row this stage runs
};

class FilterChain {
public:
    void AddStage(FirFilter filter, int decimation, int repeat);

    // Runs every stage on `input` (which stays the caller's) and returns the result;
    // intermediate channels are freed on the way. Without any stage to run the result is
    // a copy of the input. Null when a stage refuses or memory cannot be had.
    std::unique_ptr<SampleChannel> Apply(const SampleChannel& input) const;

    std::vector<FilterStage> m_stages;
};
