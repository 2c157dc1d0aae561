#include "document/AnalysisResults.h"

const char* RateErrorSourceName(RateErrorSource source)
{
    switch (source) {
    case RateErrorSource::Refined:
        return "refined";
    case RateErrorSource::Sweep:
        return "sweep";
    case RateErrorSource::Picked:
        return "picked";
    }
    return "";
}

std::optional<RateError> HeadlineRateError(const SymbolResults& symbols, bool pickedByClick)
{
    if (symbols.m_ppm && pickedByClick)
        return RateError{*symbols.m_ppm, std::nullopt, RateErrorSource::Picked};
    if (symbols.m_ppmRefined && symbols.m_ppmUncertainty)
        return RateError{*symbols.m_ppmRefined, symbols.m_ppmUncertainty, RateErrorSource::Refined};
    // A sweep over a recording in which detection found no xDSL measured only its noise; so
    // did one over a recording too short for detection to judge and for the share.
    const bool noXdslFound = symbols.m_detectionSignificance && !symbols.m_xdslDetected;
    if (symbols.m_ppm && symbols.m_ppmFromSweep && !noXdslFound && !NothingMeasured(symbols))
        return RateError{*symbols.m_ppm, std::nullopt, RateErrorSource::Sweep};
    return std::nullopt;
}

bool NothingMeasured(const SymbolResults& symbols)
{
    return !symbols.m_detectionSignificance && (!symbols.m_sharePercent || symbols.m_shareNotMeasurable);
}
