/*
 * Works out the rate in use from the previous choice, the run's figures and a click; rotation and
 * window shift change only when clicked.
 */
#include "symbol/RateChoice.h"

#include "symbol/SymbolResults.h"

#include <cmath>
#include <numbers>

RateChoice ChooseRate(const RateChoice& before, const SymbolResults& figures, bool useRefined, const RateClick& click)
{
    RateChoice rate = before;
    if (click.m_ppm) {
        rate.m_pickedPpm = *click.m_ppm;
        rate.m_byClick = true;
        rate.m_refined = false;
    } else if (!click.m_rotation && !click.m_windowShift) {
        // No click at all: decide again between the refined and the picked rate.
        rate.m_refined = !rate.m_byClick && useRefined && figures.m_ppmRefined.has_value();
    }
    // A refined flag kept from before drops when these figures hold no refined rate.
    rate.m_refined = rate.m_refined && figures.m_ppmRefined.has_value();
    rate.m_ppm = rate.m_refined ? *figures.m_ppmRefined : rate.m_pickedPpm;
    if (click.m_rotation) {
        const double rotate = *click.m_rotation;
        // A rotation whose value in degrees overflows or is not finite becomes 0.
        rate.m_rotation = std::isfinite(rotate * 180 / std::numbers::pi) ? rotate : 0.0;
    }
    if (click.m_windowShift)
        rate.m_windowShift = *click.m_windowShift;
    return rate;
}
