// The analysis values of a document (and the application's defaults): what the pipeline
// reads. Shown as the "Analysis Parameters" dialog.
#pragma once

#include "document/ParamField.h"

#include <array>
#include <cstdint>

class CanalysisParams {
public:
    static constexpr int DIALOG_ID = 314;
    static constexpr const char* CAPTION = "Analysis Parameters";

    double m_maxFileLength = 3.0;        // millions of samples per channel
    double m_rawFftBandwidth = 250.0;    // Hz
    double m_carrierNotchLevel = 6.0;    // dB; 0 switches narrowband suppression off
    int32_t m_cyclicExtension = 5;       // 64ths of the symbol length
    double m_subcarrierSpacing = 4312.5; // Hz
    double m_ppmSweepRange = 25.0;       // ppm either side of the centre
    double m_ppmCentre = 0.0;            // ppm
    // Rotation, noise measurement and FFT correlation at the rate error refined from the
    // plateau's drift (when there is one) instead of the sweep's, turned by the plateau's
    // measured phase: on by default, as only then do the figures not depend on where the
    // LO sits against the subcarrier grid. Off is the sweep's rate and the rotation the
    // centre frequency gives.
    bool m_useRefinedPpm = true;

    // All eight values.
    void CopyFrom(const CanalysisParams& other) { *this = other; }

    static std::span<const FieldOf<CanalysisParams>> Fields();
};
