// What recorder programs put in the names of the files they write: the centre frequency,
// sometimes the sample rate, and the start time. One table of conventions:
//   SDR#     SDRSharp_20170125_095238Z_96500000Hz_IQ.wav
//   HDSDR    HDSDR_20240102_030405Z_137100kHz_RF.wav
//   SDRuno   SDRuno_20200909_180142Z_7100kHz.wav
//   SDR++    baseband_14074000Hz_19-23-51_26-03-2021.wav
//   rtl_433  g001_433.92M_250k.cu8 (centre and rate)
//   gqrx     gqrx_20240101_120000_145500000_2000000_fc.raw (centre, rate, complex float)
// A time ending in "Z" is UTC; any other is the recorder's clock. A name matches a
// convention only as a whole: a frequency without its unit, or a date that cannot be, makes
// it no such name. What a header or chunk of the file says wins over the name.
#pragma once

#include "recording/StartTime.h"

#include <optional>
#include <string>

struct Recording;

struct RecorderName {
    const char* convention = ""; // "SDR#", "HDSDR", "SDRuno", "SDR++", "rtl_433", "gqrx"
    double centre = 0.0;         // Hz
    std::optional<double> sampleRate; // S/s, where the name gives it
    std::optional<StartTime> start;
    std::string datatype; // the sample type the name implies ("cf32_le" for gqrx), else empty
};

// The fields of a recorder's file name (no folder), or nothing when it follows no convention.
std::optional<RecorderName> ParseRecorderName(const std::string& fileName);

// Fills what the recording's header did not say (a centre of 0, no start time) from its
// name, with a console line for each value taken.
void TakeFromName(Recording& recording, const std::string& fileName);

// "96.5 MHz"
std::string MegahertzText(double hertz);
