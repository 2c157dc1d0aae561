// What the graphs of a document show (and the application's defaults). Shown as the
// "View Parameters" dialog, which also saves and loads the view calibration curve.
#pragma once

#include "document/ParamField.h"
#include "spectral/LevelUnit.h"

#include <cstdint>

class CalibrationTable;

class CviewParams {
public:
    static constexpr int DIALOG_ID = 312;
    static constexpr const char* CAPTION = "View Parameters";

    double m_averagingBandwidth = 0.0; // Hz
    double m_spectrumWidth = 384.0;    // kHz
    double m_spectrumCentre = 0.0;     // MHz
    double m_maxHzPerTone = 9000.0;    // Hz, FFT-of-FFT x range
    double m_maxTonesPerMHz = 1000.0;  // FFT-of-FFT x range on the reciprocal axis
    bool m_fftOfFftReciprocal = false;
    bool m_showFftOfFft = false;
    bool m_showIqRotate = false;
    bool m_allowMultiLine = false;
    bool m_revealMasked = false;
    bool m_showCalibration = false;
    bool m_useThere = false;
    // The unit of the spectrum's levels: a choice of names rather than a number, so it
    // stands beside the field table (the dialog's "Level unit", the command line's
    // --level-unit).
    LevelUnit m_levelUnit = LevelUnit::Relative;
    CalibrationTable* m_hereTable = nullptr;  // not owned
    CalibrationTable* m_thereTable = nullptr; // not owned

    // The five numbers, the five switches and the level unit that travel with the defaults; not
    // "Spectrum Calibration", "There" or the tables, which belong to one document.
    void CopyViewValuesFrom(const CviewParams& other);

    // The table that "Save" and "Load" act on: There when ticked, else Here; may be null.
    // Whether this document has a view curve with points, for the calibrated level unit.
    bool HasHereCurve() const;
    CalibrationTable* ChosenTable() const { return m_useThere ? m_thereTable : m_hereTable; }
    // The dialog's "Save" and "Load" buttons; nothing happens without a table.
    void SaveCurve() const;
    void LoadCurve() const;

    static std::span<const FieldOf<CviewParams>> Fields();
};

// "Spectrum Width KHz" of the whole recorded band: the sample rate in kHz rounded down to an
// even number, as a recording, a comparison and a simulation all start with.
inline double FullSpectrumWidthKHz(uint32_t sampleRate)
{
    return 2.0 * (sampleRate / 2000);
}
