// Why a figure of Results() is absent, in words for people: worked out from the document's
// state where the analysis does not say it itself.
#include "document/QuorvaneDoc.h"

#include "symbol/SymbolAnalysis.h"

void CQuorvaneDoc::ExplainAbsentFigures(AnalysisResults& results) const
{
    const char* noRun = nullptr;
    if (m_recording.m_isComparison)
        noRun = "a comparison of spectra has no symbol analysis";
    else if (m_recording.m_channelCount == 0)
        noRun = "no recording is loaded";
    if (!results.m_fftLength)
        results.m_spectraNotMeasurable = noRun ? noRun : "no spectra were computed";
    if (!results.m_clippings) {
        if (noRun)
            results.m_clippingsNotMeasurable = noRun;
        else if (m_analysisParams.m_carrierNotchLevel <= 0)
            results.m_clippingsNotMeasurable = "narrowband suppression is off (Carrier Notch level 0 dB)";
        else
            results.m_clippingsNotMeasurable = "narrowband suppression did not run";
    }
    const SymbolResults& symbols = results.m_symbols;
    // The analysis stops early (and says why on the console) when it cannot prepare its
    // delayed copies: too short a recording or too little memory.
    const char* stopped = "the symbol analysis stopped early (the console says why)";
    if (!symbols.m_sharePercent) {
        if (noRun)
            results.m_noiseNotMeasurable = noRun;
        else if (symbols.m_noiseNotMeasurable)
            results.m_noiseNotMeasurable = symbols.m_noiseNotMeasurable;
        else
            results.m_noiseNotMeasurable = stopped;
    } else if (symbols.m_shareNotMeasurable) {
        results.m_noiseNotMeasurable = symbols.m_shareNotMeasurable;
    }
    results.m_ppmChosenByClick = m_analysis.m_rate.m_byClick && symbols.m_ppm.has_value();
    if (!symbols.m_ppm)
        results.m_ppmNotMeasured = noRun ? noRun : stopped;
    else if (results.m_ppmChosenByClick || symbols.m_ppmFromSweep)
        return;
    else if (m_analysisParams.m_ppmSweepRange < 0.5)
        results.m_ppmNotMeasured = "no sweep (PPM sweep range below 0.5); the sweep centre is used";
    else
        results.m_ppmNotMeasured = "no trial rate showed a plateau; the sweep centre is used";
}
