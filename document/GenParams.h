// The thirteen values of the synthetic-recording generator, shown as the "Simulation
// Parameters" dialog.
#pragma once

#include "document/ParamField.h"
#include "recording/SampleCoding.h"

#include <array>
#include <cstdint>

class CgenParams {
public:
    static constexpr int DIALOG_ID = 310;
    static constexpr const char* CAPTION = "Simulation Parameters";

    double m_sampleRateKHz = 2001.0;
    double m_recordingTime = 1.0;      // seconds
    double m_vdslDbAbove = 0.0;        // dB of the repeating (xDSL) part above the other noise
    double m_sdrPpmError = 0.0;        // ppm
    double m_peakSignal = FULL_SCALE;  // 16-bit units
    double m_carrierSpacing = 4312.5;  // Hz
    int32_t m_cyclicExtension = 5;     // 64ths of the symbol
    int32_t m_beta = 0;                // samples of window taper
    double m_cwDbAbove = 0.0;          // dB above the total, all carriers together
    std::array<double, 3> m_cwFrequency = {0.0, 0.0, 0.0}; // kHz
    int32_t m_cwRandomStations = 0;

    static std::span<const FieldOf<CgenParams>> Fields();
};
