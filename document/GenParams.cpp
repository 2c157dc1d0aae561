/*
 * Describes the thirteen generator values as one fixed table, which Fields() hands out. Each entry
 * pairs a descriptor (an id, the dialog label, a unit, a short name, number or integer kind, and
 * two limits) with a lambda that points a FieldValue at the matching member of a given CgenParams.
 * The same table can therefore lay out the dialog and also read or write any instance. Entries
 * follow dialog order, not id order. The three CW frequency entries share a label and differ only
 * in id, name and array index.
 */
#include "document/GenParams.h"

namespace {
using P = CgenParams;
// Dialog order ("Beta" is exchanged before "CW db above (total)").
const std::array<FieldOf<P>, 13> FIELDS = {{
    {{1000, "Sample Rate KHz", "kHz", "sample-rate-khz", FieldKind::Number, true, 10, 10000},
     [](P& p) { return FieldValue{.number = &p.m_sampleRateKHz}; }},
    {{1001, "Recording Time", "s", "time", FieldKind::Number, true, 1, 1000},
     [](P& p) { return FieldValue{.number = &p.m_recordingTime}; }},
    {{1002, "VDSL dB above", "dB", "vdsl-db", FieldKind::Number, true, -60, 60},
     [](P& p) { return FieldValue{.number = &p.m_vdslDbAbove}; }},
    {{1003, "SDR PPM error", "ppm", "ppm", FieldKind::Number, true, -250, 250},
     [](P& p) { return FieldValue{.number = &p.m_sdrPpmError}; }},
    {{1004, "Peak Signal (16 bit)", "", "peak", FieldKind::Number, true, 32, 32767},
     [](P& p) { return FieldValue{.number = &p.m_peakSignal}; }},
    {{1005, "Carrier Spacing Hz", "Hz", "spacing", FieldKind::Number, true, 4000, 10000},
     [](P& p) { return FieldValue{.number = &p.m_carrierSpacing}; }},
    {{1006, "Cyclic Extension", "64ths of the symbol", "ce", FieldKind::Integer, true, 2, 16},
     [](P& p) { return FieldValue{.integer = &p.m_cyclicExtension}; }},
    {{1008, "Beta", "", "beta", FieldKind::Integer, true, 0, 15},
     [](P& p) { return FieldValue{.integer = &p.m_beta}; }},
    {{1007, "CW db above (total)", "dB", "cw-db", FieldKind::Number, true, -99, 60},
     [](P& p) { return FieldValue{.number = &p.m_cwDbAbove}; }},
    {{1010, "CW spot Freq KHz", "kHz", "cw1-khz", FieldKind::Number, true, -9.9e7, 9.9e7},
     [](P& p) { return FieldValue{.number = &p.m_cwFrequency[0]}; }},
    {{1011, "CW spot Freq KHz", "kHz", "cw2-khz", FieldKind::Number, true, -9.9e7, 9.9e7},
     [](P& p) { return FieldValue{.number = &p.m_cwFrequency[1]}; }},
    {{1012, "CW spot Freq KHz", "kHz", "cw3-khz", FieldKind::Number, true, -9.9e7, 9.9e7},
     [](P& p) { return FieldValue{.number = &p.m_cwFrequency[2]}; }},
    {{1013, "CW random stations", "", "cw-random", FieldKind::Integer, true, 0, 32767},
     [](P& p) { return FieldValue{.integer = &p.m_cwRandomStations}; }},
}};
} // namespace

// Returns a view of the static table, so the span stays valid for the program's whole run and no
// entry is copied.
std::span<const FieldOf<CgenParams>> CgenParams::Fields() { return FIELDS; }
