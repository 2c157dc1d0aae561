// How one stored sample is coded, for every form the readers take (.wav in its variants,
// SigMF, raw I/Q), and the one conversion of such samples into a recording's 16-bit
// channels. 16-bit samples are taken as they are, whatever file holds them; any other
// coding is read as floats and scaled so that the largest magnitude over all channels
// becomes FULL_SCALE, the scale the analysis expects.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class Archive;
struct Recording;

// The largest magnitude of a recording's 16-bit samples as the readers scale them, and the
// peak the analysis is told of a recording read from a file (16-bit units).
constexpr double FULL_SCALE = 16383.0;

enum class SampleKind { Unsigned8, Signed8, Unsigned16, Signed16, Signed24, Signed32, Float32 };

// The largest value of 16-bit samples, the full scale of the levels in dBFS.
constexpr double FORMAT_FULL_SCALE_16 = 32767.0;

struct SampleCoding {
    SampleKind kind = SampleKind::Signed16;
    bool bigEndian = false;

    int Bytes() const;
    bool IsFloat() const { return kind == SampleKind::Float32; }
    // The largest value the coding holds, as Decode returns it: 2^(bits-1) - 1 for integers
    // (an unsigned one taken about its middle), 1.0 for floats.
    double FullScale() const;
    // The value of one stored sample; NaN and infinity come back as they are.
    float Decode(const uint8_t* bytes) const;
};

// Where a recording's samples lie in the file it was read from, and the SigMF datatype of
// what is stored there (empty when SigMF has no name for it, as for 24-bit samples), so that
// metadata written beside the file can describe it.
struct StoredSamples {
    uint64_t offset = 0; // bytes before the first sample
    uint64_t bytes = 0;  // of the samples read, whole frames
    std::string sigmfDatatype;
};

// The SigMF datatype of `channels` channels (2: complex, 1: real) in this coding.
std::string SigmfDatatypeOf(const SampleCoding& coding, int channels);

// A SigMF sample type without its "c"/"r" prefix: "f32_le", "i16_be", "i8", "u8", ...
std::optional<SampleCoding> SampleCodingOf(const std::string& type);

enum class ConvertStatus { Done, NoMemory, ReadFailed };

// Reads `frames` frames of `channels` interleaved samples from the archive's current
// position into the recording's first `channels` channel slots, which must already hold
// room for `frames` samples each, and sets the recording's m_fullScale to the coding's full
// scale in the 16-bit units the samples are scaled to. Prints the largest and smallest value ("max=..., min=...",
// integer or float style) and a warning when values were not finite numbers.
// With `nominal` the scale is the coding's own (its full scale to FULL_SCALE, louder samples
// held at +-32767) rather than the samples' largest magnitude: blocks read one by one then
// share it.
ConvertStatus ReadScaledSamples(Archive& archive, const SampleCoding& coding, int channels, int64_t frames,
                                Recording& recording, bool nominal = false);

// The XOR masks of a scrambled 16-bit .wav: the first channel's, then every other one's.
struct ScrambleMasks {
    uint16_t first = 0;
    uint16_t other = 0;
};

// Reads as ReadScaledSamples, except that 16-bit samples (either byte order, unscrambled
// with `masks`) are stored as they are, without a console line.
ConvertStatus ReadRecordingSamples(Archive& archive, const SampleCoding& coding, int channels, int64_t frames,
                                   Recording& recording, ScrambleMasks masks = {}, bool nominal = false);
