/*
 * Describes each CanalysisParams value to the dialog and the command line: its id, label, unit,
 * option name, kind, whether a range applies and the range's bounds. Each entry comes with a
 * function that points a FieldValue at the matching member of a given CanalysisParams. Fields()
 * returns this table as a span over static storage.
 */
#include "document/AnalysisParams.h"

namespace {
using P = CanalysisParams;
// Fields() hands the entries out in this order. Spacing is unranged, so its 0 and 0 are not shown
// and the help says "any number". The switch's bounds go unused by FieldHelp, which returns before
// the range.
const std::array<FieldOf<P>, 8> FIELDS = {{
    {{1002, "Max file length Msamples", "Msamples", "max-length", FieldKind::Number, true, 0.1, 400},
     [](P& p) { return FieldValue{.number = &p.m_maxFileLength}; }},
    {{1003, "Raw FFT Bandwidth Hz", "Hz", "fft-bandwidth", FieldKind::Number, true, 1, 100000},
     [](P& p) { return FieldValue{.number = &p.m_rawFftBandwidth}; }},
    {{1004, "Carrier Notch level dB", "dB", "notch", FieldKind::Number, true, 0, 99},
     [](P& p) { return FieldValue{.number = &p.m_carrierNotchLevel}; }},
    {{1005, "DSL Cyclic Extension", "64ths of the symbol", "ce", FieldKind::Integer, true, 2, 16},
     [](P& p) { return FieldValue{.integer = &p.m_cyclicExtension}; }},
    {{1006, "DSL Subcarrier spacing Hz", "Hz", "spacing", FieldKind::Number, false, 0, 0},
     [](P& p) { return FieldValue{.number = &p.m_subcarrierSpacing}; }},
    {{1007, "PPM Error sweep range+-", "ppm", "ppm-range", FieldKind::Number, true, 0, 10000},
     [](P& p) { return FieldValue{.number = &p.m_ppmSweepRange}; }},
    {{1008, "PPM Error centre value", "ppm", "ppm-centre", FieldKind::Number, true, -10000, 10000},
     [](P& p) { return FieldValue{.number = &p.m_ppmCentre}; }},
    {{1009, "Use refined PPM", "", "use-refined-ppm", FieldKind::Switch, false, 0, 1},
     [](P& p) { return FieldValue{.flag = &p.m_useRefinedPpm}; }},
}};
} // namespace

std::span<const FieldOf<CanalysisParams>> CanalysisParams::Fields() { return FIELDS; }
