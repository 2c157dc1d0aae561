// The VDSL2 band plan (998 profile): the bands a DMT line may use, read both by the spectrum
// graph (its band boundaries and names) and by the measurement of where the DMT lies (the
// bands each span falls in).
#pragma once

#include <string>
#include <vector>

// The span of the plan, D1 to D3, Hz: where xDSL signal lies.
constexpr double VDSL2_LOWER_EDGE = 138000.0;
constexpr double VDSL2_UPPER_EDGE = 17664000.0;

struct VdslBandEdge {
    double frequency;      // Hz: the upper edge of the band the names name
    const char* longName;  // "" for the row that only opens the plan
    const char* shortName;
};

// Each row ends the band it names, from the previous row's frequency. The last row is not a
// band of the plan but where D3 folds to in a recording sampled too slowly for it.
constexpr VdslBandEdge VDSL2_BAND_PLAN[] = {
    {VDSL2_LOWER_EDGE, "", ""},
    {3750000, "Downstream 1", "D1"},
    {5200000, "Upstream 1", "U1"},
    {8500000, "Downstream 2", "D2"},
    {12000000, "Upstream 2", "U2"},
    {VDSL2_UPPER_EDGE, "Downstream 3", "D3"},
    {23328000, "Alias of D3", "AD3"},
};

// The short names of the plan's bands (D1 to D3, not the alias) that the span from low to
// high (Hz, absolute) overlaps, lowest first.
std::vector<std::string> VdslBandsOf(double low, double high);
