// State of the cyclic-extension correlator: products of a sample with its partner one
// symbol later, folded modulo the extended-symbol length, plus the row store that lets many
// trial sample rates be folded from one pass over the recording.
#pragma once

#include <array>
#include <memory>

class CeCorrelator {
public:
    static constexpr unsigned int MAX_BINS = 12288; // room in m_fold

    unsigned int m_bins = 0;                    // bins in use (the analysis' m_irepeat)
    std::array<double, MAX_BINS> m_fold{};      // folded correlation; the first m_bins are used
    int m_symbols = 0;                          // extended symbols summed by the last fold
    int m_rowSymbols = 0;                       // extended symbols per row of the store
    int m_rowCapacity = 0;                      // doubles in m_rowData
    double m_step = 0.0;                        // bins per input sample when the store was filled
    int m_rows = 0;                             // complete rows in m_rowData
    std::unique_ptr<double[]> m_rowData;        // consecutive rows of m_bins doubles
};
