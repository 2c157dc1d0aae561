/*
 * Holds what the View Parameters dialog and a newly loaded recording need from CviewParams:
 * copying the values that follow the application's defaults, testing the Here curve, passing the
 * dialog's Save and Load to the chosen calibration table, and publishing the twelve dialog fields.
 * Each field row pairs a control id, label, unit, key, kind and three further settings with a
 * lambda that returns a pointer to one member of a given CviewParams, so dialog code reads and
 * writes members through the table without naming them.
 */
#include "document/ViewParams.h"

#include "calibration/CalibrationTable.h"

#include <array>

// WavReader's FinishLoad calls this and then overwrites the centre, width and tables with the
// recording's own, so the copied centre and width last only until then.
void CviewParams::CopyViewValuesFrom(const CviewParams& other)
{
    m_averagingBandwidth = other.m_averagingBandwidth;
    m_spectrumWidth = other.m_spectrumWidth;
    m_spectrumCentre = other.m_spectrumCentre;
    m_maxHzPerTone = other.m_maxHzPerTone;
    m_maxTonesPerMHz = other.m_maxTonesPerMHz;
    m_fftOfFftReciprocal = other.m_fftOfFftReciprocal;
    m_showFftOfFft = other.m_showFftOfFft;
    m_showIqRotate = other.m_showIqRotate;
    m_allowMultiLine = other.m_allowMultiLine;
    m_revealMasked = other.m_revealMasked;
    m_levelUnit = other.m_levelUnit;
}

bool CviewParams::HasHereCurve() const
{
    // A null Here table and a table with no points both give false.
    return m_hereTable && !m_hereTable->Points().empty();
}

void CviewParams::SaveCurve() const
{
    // With There unticked this writes the Here table, the same table FinishLoad filled from the
    // recording's view file.
    if (CalibrationTable* table = ChosenTable())
        table->SaveViewFile();
}

void CviewParams::LoadCurve() const
{
    if (CalibrationTable* table = ChosenTable())
        table->LoadViewFile();
}

namespace {
using P = CviewParams;
// Dialog order: spectrum part, calibration part, FFT-of-FFT part, I/Q-rotate part.
const std::array<FieldOf<P>, 12> FIELDS = {{
    {{1003, "Spectrum Width KHz", "kHz", "width", FieldKind::Number, true, 0.03, 30000},
     [](P& p) { return FieldValue{.number = &p.m_spectrumWidth}; }},
    {{1004, "Spectrum Centre MHz", "MHz", "centre", FieldKind::Number, false, 0, 0},
     [](P& p) { return FieldValue{.number = &p.m_spectrumCentre}; }},
    {{1002, "Averaging Bandwidth Hz", "Hz", "averaging", FieldKind::Number, true, 0, 30000},
     [](P& p) { return FieldValue{.number = &p.m_averagingBandwidth}; }},
    {{1017, "Multi Phone Line Spectra", "", "multi-line", FieldKind::Switch, false, 0, 0},
     [](P& p) { return FieldValue{.flag = &p.m_allowMultiLine}; }},
    {{1019, "Masked graph points", "", "reveal-masked", FieldKind::Switch, false, 0, 0},
     [](P& p) { return FieldValue{.flag = &p.m_revealMasked}; }},
    {{1021, "Spectrum Calibration", "", "show-calibration", FieldKind::Switch, false, 0, 0},
     [](P& p) { return FieldValue{.flag = &p.m_showCalibration}; }},
    {{1022, "Here / There", "", "use-there", FieldKind::Switch, false, 0, 0},
     [](P& p) { return FieldValue{.flag = &p.m_useThere}; }},
    {{1015, "Graph FFT of FFT", "", "show-fft-of-fft", FieldKind::Switch, false, 0, 0},
     [](P& p) { return FieldValue{.flag = &p.m_showFftOfFft}; }},
    {{1014, "FFT of FFT X axis", "", "reciprocal", FieldKind::Switch, false, 0, 0},
     [](P& p) { return FieldValue{.flag = &p.m_fftOfFftReciprocal}; }},
    {{1006, "Max Hz per Tone", "Hz", "max-hz-per-tone", FieldKind::Number, false, 0, 0},
     [](P& p) { return FieldValue{.number = &p.m_maxHzPerTone}; }},
    {{1007, "Max Tones per MHz", "tones/MHz", "max-tones-per-mhz", FieldKind::Number, false, 0, 0},
     [](P& p) { return FieldValue{.number = &p.m_maxTonesPerMHz}; }},
    {{1016, "Graph I/Q Rotate", "", "show-iq-rotate", FieldKind::Switch, false, 0, 0},
     [](P& p) { return FieldValue{.flag = &p.m_showIqRotate}; }},
}};
} // namespace

// The span covers the static array, so callers walk the fields in dialog order; the control ids do
// not follow that order.
std::span<const FieldOf<CviewParams>> CviewParams::Fields() { return FIELDS; }
