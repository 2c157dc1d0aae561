#include "symbol/VdslBandPlan.h"

#include <iterator>

std::vector<std::string> VdslBandsOf(double low, double high)
{
    std::vector<std::string> bands;
    // Rows 1 to 5 are the plan's bands; the last row is only the alias of D3.
    for (size_t i = 1; i + 1 < std::size(VDSL2_BAND_PLAN); ++i) {
        const double bandLow = VDSL2_BAND_PLAN[i - 1].frequency;
        const double bandHigh = VDSL2_BAND_PLAN[i].frequency;
        if (low < bandHigh && high > bandLow)
            bands.emplace_back(VDSL2_BAND_PLAN[i].shortName);
    }
    return bands;
}
