// Raw I/Q files: samples and nothing else, their coding given by the extension (.cf32,
// .cs16, .cs8, .cu8, rtl_sdr's .bin, Universal Radio Hacker's .complex forms) or, for .raw,
// by the name gqrx gives its recordings (gqrx_20240101_120000_145500000_2000000_fc.raw:
// centre 145.5 MHz, 2 MS/s, complex float). The rate, centre and start time come from a
// recorder's name too (RecorderName.h); what the name does not say the caller gives
// (RawIqSettings), and what the caller gives wins over the name.
#pragma once

#include "recording/RecordingLoad.h"

#include <optional>
#include <string>
#include <vector>

class Archive;
struct Recording;

struct GqrxName {
    double centre = 0.0;     // Hz
    double sampleRate = 0.0; // Hz
    std::string datatype;    // "cf32_le" for "_fc"
};

// The fields of a gqrx recording's name, or nothing when the name is not one.
std::optional<GqrxName> ParseGqrxName(const std::string& fileName);

// What the extension and a gqrx name say of a raw file; empty, 0 or absent where they say
// nothing. A caller asks the user for the rest.
RawIqSettings RawIqNameSays(const std::string& fileName);

// The complex sample types a raw file may be read as, for a caller to offer.
const std::vector<std::string>& RawIqDatatypes();

// Reads the raw file opened as `archive`, with what `limits.options.raw` gives.
ReadResult ReadRawIq(Archive& archive, Recording& recording, const ReadLimits& limits);
