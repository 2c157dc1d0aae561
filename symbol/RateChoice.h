// Which sample-rate error the symbol analysis works at, with the LO rotation and the FFT
// correlation's window shift that go with it. Decided in one place, ChooseRate; the noise
// measurement, the rotation, the FFT correlation and the sweep graph's "in use" line all
// read it from here.
#pragma once

#include <optional>

struct SymbolResults;

struct RateChoice {
    double m_ppm = 0.0;         // the rate error the measurements work at, ppm
    bool m_refined = false;     // m_ppm is the refined figure, with the refined alignment
    double m_pickedPpm = 0.0;   // the rate the sweep picked, or a click on it: the sweep graph marks it
    bool m_byClick = false;     // m_pickedPpm was clicked on the sweep graph
    double m_rotation = 0.0;    // LO phase rotation per DMT symbol, radians
    double m_windowShift = 0.0; // degrees of the extended symbol the FFT correlation's window moves by
};

// What a click on a symbol graph changes; whatever it leaves absent stays as it was.
struct RateClick {
    std::optional<double> m_ppm;         // on the sweep graph
    std::optional<double> m_rotation;    // radians, on the FFT-correlation graph
    std::optional<double> m_windowShift; // degrees, on the fold graph
};

// The rate in use, from the one before (its picked rate, rotation and window shift), the
// figures the run measured, the option and any click. The refined figure is in use when
// useRefined asks for it and the run measured one, which it does from the rate it picked;
// a click on the sweep picks a rate of its own, which has no refined figure. A rotation
// that cannot be shown in degrees (a click far outside the graph) becomes 0. Other clicks
// keep the choice between the picked and the refined rate.
RateChoice ChooseRate(const RateChoice& before, const SymbolResults& figures, bool useRefined,
                      const RateClick& click = {});
