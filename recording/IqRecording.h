// Recordings of plain I/Q samples without a .wav header, as SigMF datasets and raw files
// hold them: what the caller learnt about the samples, and the one way they are read into a
// recording (the same scaling as the .wav reader's 24-bit, 32-bit and float samples).
#pragma once

#include "recording/RecordingLoad.h"
#include "recording/SampleCoding.h"

#include <cstdint>
#include <string>

class Archive;
struct Recording;

struct IqDescription {
    SampleCoding coding;
    int channels = 2;         // 2 for complex (I then Q), 1 for real samples
    double sampleRate = 0.0;  // Hz
    double centre = 0.0;      // Hz; 0 when unknown
    uint64_t offset = 0;      // of the first sample in the archive
    uint64_t bytes = 0;       // of samples from there
};

// Reads the whole frames of `bytes` (a partial last frame is left out, with a warning) into
// the recording, which must hold no channels, as the .wav reader does; refusals go to
// `refusals`, whose result it returns (Refusal::FileEndedEarly when the archive failed).
ReadResult ReadIqRecording(Archive& archive, const IqDescription& iq, Recording& recording, const ReadLimits& limits,
                           Refusals& refusals);

// "cf32_le", "ri16_le", "cu8": the coding and whether it is complex; false when unknown.
bool ParseIqDatatype(const std::string& datatype, SampleCoding& coding, int& channels);
