#include "recording/SampleCoding.h"

#include "recording/Recording.h"
#include "platform/Archive.h"
#include "platform/CpuClones.h"
#include "platform/Progress.h"
#include "platform/Trace.h"
#include "platform/WorkerPool.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Frames converted per block read: large enough to stream at disk speed, small enough to
// stay in cache.
constexpr int64_t FRAMES_PER_BLOCK = 1 << 16;

uint32_t Word(const uint8_t* bytes, int count, bool bigEndian)
{
    uint32_t word = 0;
    for (int i = 0; i < count; ++i)
        word |= static_cast<uint32_t>(bytes[bigEndian ? count - 1 - i : i]) << (8 * i);
    return word;
}

} // namespace

int SampleCoding::Bytes() const
{
    switch (kind) {
    case SampleKind::Unsigned8:
    case SampleKind::Signed8:
        return 1;
    case SampleKind::Unsigned16:
    case SampleKind::Signed16:
        return 2;
    case SampleKind::Signed24:
        return 3;
    case SampleKind::Signed32:
    case SampleKind::Float32:
        return 4;
    }
    return 1;
}

double SampleCoding::FullScale() const
{
    return IsFloat() ? 1.0 : std::ldexp(1.0, 8 * Bytes() - 1) - 1.0;
}

float SampleCoding::Decode(const uint8_t* bytes) const
{
    const uint32_t word = Word(bytes, Bytes(), bigEndian);
    switch (kind) {
    case SampleKind::Unsigned8:
        return static_cast<float>(static_cast<int32_t>(word) - 128);
    case SampleKind::Signed8:
        return static_cast<float>(static_cast<int8_t>(word));
    case SampleKind::Unsigned16:
        return static_cast<float>(static_cast<int32_t>(word) - 32768);
    case SampleKind::Signed16:
        return static_cast<float>(static_cast<int16_t>(word));
    case SampleKind::Signed24: {
        // The low 16 bits unsigned plus the high byte signed, as 24-bit .wav data has
        // always been read.
        const int32_t low = static_cast<int32_t>(word & 0xFFFF);
        const int32_t high = static_cast<int8_t>(word >> 16);
        return static_cast<float>(high * 65536 + low);
    }
    case SampleKind::Signed32:
        return static_cast<float>(static_cast<int32_t>(word));
    case SampleKind::Float32: {
        float value;
        std::memcpy(&value, &word, sizeof value);
        return value;
    }
    }
    return 0.0f;
}

std::string SigmfDatatypeOf(const SampleCoding& coding, int channels)
{
    static const char* const NAMES[] = {"u8", "i8", "u16", "i16", "", "i32", "f32"};
    const std::string name = NAMES[static_cast<int>(coding.kind)];
    if (name.empty() || channels < 1 || channels > 2)
        return std::string();
    return (channels == 2 ? "c" : "r") + name + (coding.Bytes() == 1 ? "" : coding.bigEndian ? "_be" : "_le");
}

std::optional<SampleCoding> SampleCodingOf(const std::string& type)
{
    struct Known {
        const char* name;
        SampleKind kind;
    };
    static const Known KNOWN[] = {{"u8", SampleKind::Unsigned8},   {"i8", SampleKind::Signed8},
                                  {"u16", SampleKind::Unsigned16}, {"i16", SampleKind::Signed16},
                                  {"i32", SampleKind::Signed32},   {"f32", SampleKind::Float32}};
    const size_t underscore = type.find('_');
    const std::string base = type.substr(0, underscore);
    const std::string order = underscore == std::string::npos ? std::string() : type.substr(underscore);
    for (const Known& known : KNOWN) {
        if (base != known.name)
            continue;
        SampleCoding coding{known.kind, order == "_be"};
        // Single bytes have no order; wider samples must say theirs.
        if (coding.Bytes() == 1 ? !order.empty() : (order != "_le" && order != "_be"))
            return std::nullopt;
        return coding;
    }
    return std::nullopt;
}

namespace {

// The magnitude a coding's full scale decodes to: what a fixed scaling maps to FULL_SCALE
// (2^(bits - 1) for integers, one step past the largest value; 1 for floats).
float NominalPeak(const SampleCoding& coding)
{
    return static_cast<float>(coding.IsFloat() ? 1.0 : coding.FullScale() + 1.0);
}

} // namespace

ConvertStatus ReadScaledSamples(Archive& archive, const SampleCoding& coding, int channels, int64_t frames,
                                Recording& recording, bool nominal)
{
    const int bytesPerSample = coding.Bytes();
    std::vector<std::unique_ptr<float[]>> values(static_cast<size_t>(channels));
    for (auto& buffer : values) {
        buffer.reset(new (std::nothrow) float[static_cast<size_t>(std::max<int64_t>(frames, 1))]);
        if (!buffer)
            return ConvertStatus::NoMemory;
    }

    float max = 0.0f;
    float min = 0.0f;
    int64_t notFinite = 0;
    std::vector<uint8_t> block(static_cast<size_t>(std::min(frames, FRAMES_PER_BLOCK) * channels * bytesPerSample));
    ProgressStage("reading", static_cast<uint64_t>(frames));
    for (int64_t done = 0; done < frames;) {
        const int64_t count = std::min(frames - done, FRAMES_PER_BLOCK);
        if (!archive.Read(block.data(), static_cast<size_t>(count * channels * bytesPerSample)))
            return ConvertStatus::ReadFailed;
        const uint8_t* in = block.data();
        for (int64_t f = 0; f < count; ++f) {
            for (int c = 0; c < channels; ++c, in += bytesPerSample) {
                float value = coding.Decode(in);
                // NaN and infinity would make the scale meaningless and their conversion
                // undefined; they carry no signal.
                if (!std::isfinite(value)) {
                    value = 0.0f;
                    ++notFinite;
                }
                max = std::max(max, value);
                min = std::min(min, value);
                values[static_cast<size_t>(c)][done + f] = value;
            }
        }
        done += count;
        ProgressAdd(static_cast<uint64_t>(count));
    }

    if (coding.IsFloat())
        Trace("max=%10f, min=%10f\n", max, min);
    else
        Trace("max=%10.0f, min=%10.0f\n", max, min);
    if (notFinite)
        Trace("Warning. %ld samples were not finite numbers and were read as 0\n", static_cast<long>(notFinite));

    // Blocks read one by one share one scale: the coding's own full scale, what is louder
    // held at the largest sample.
    const float largest = nominal ? NominalPeak(coding) : std::max(max, -min);
    const float scale = largest > 0.0f ? static_cast<float>(FULL_SCALE) / largest : 0.0f;
    // A recording whose largest magnitude is a denormal float overflows the single-
    // precision scale; in double the same scaling stays finite.
    const bool singlePrecision = std::isfinite(scale);
    const double wideScale = largest > 0.0f ? FULL_SCALE / largest : 0.0;
    // A silent recording keeps its samples at 0 whatever the scale; its full scale stays that
    // of the format.
    recording.m_fullScale = coding.FullScale() * (largest > 0.0f ? wideScale : 1.0);
    for (int c = 0; c < channels; ++c) {
        int16_t* out = recording.m_channels[static_cast<size_t>(c)]->m_samples.get();
        const float* in = values[static_cast<size_t>(c)].get();
        if (singlePrecision) {
            for (int64_t i = 0; i < frames; ++i)
                out[i] = static_cast<int16_t>(
                    nominal ? std::clamp(in[i] * scale, -32767.0f, 32767.0f) : static_cast<int32_t>(in[i] * scale));
        } else {
            for (int64_t i = 0; i < frames; ++i)
                out[i] = static_cast<int16_t>(nominal ? std::clamp(in[i] * wideScale, -32767.0, 32767.0)
                                                      : static_cast<int32_t>(in[i] * wideScale));
        }
        values[static_cast<size_t>(c)].reset();
    }
    return ConvertStatus::Done;
}

namespace {

// Frames per block of the 16-bit reading, which reads one block while the one before is
// split into the channels on another thread.
constexpr int64_t SIXTEEN_BIT_FRAMES_PER_BLOCK = 1 << 17;

// One block of interleaved 16-bit words of one or two channels into the channels from
// frame `at` on: each word turned end for end by `swap` bits (8 when the file's byte order
// is not the processor's, else 0), then unscrambled. Written so that it vectorises.
CLONE_BODY
void SplitSixteenBitBlockLoop(const uint16_t* __restrict in, int64_t count, int channels, unsigned int swap,
                              int16_t* __restrict first, int16_t* __restrict second, ScrambleMasks masks, int64_t at)
{
    const auto sample = [swap](uint32_t word, uint16_t mask) {
        return static_cast<int16_t>(static_cast<uint16_t>((word >> swap) | (word << (16 - swap))) ^ mask);
    };
    if (channels == 1) {
        for (int64_t f = 0; f < count; ++f)
            first[at + f] = sample(in[f], masks.first);
        return;
    }
    for (int64_t f = 0; f < count; ++f) {
        first[at + f] = sample(in[2 * f], masks.first);
        second[at + f] = sample(in[2 * f + 1], masks.other);
    }
}
constexpr auto SplitSixteenBitBlock = CLONED_FOR_AVX512(SplitSixteenBitBlockLoop);

ConvertStatus ReadSixteenBitSamples(Archive& archive, bool bigEndian, int channels, int64_t frames,
                                    Recording& recording, ScrambleMasks masks)
{
    constexpr int MOST_CHANNELS = 2;
    if (channels < 1 || channels > MOST_CHANNELS)
        return ConvertStatus::ReadFailed;
    int16_t* out[MOST_CHANNELS] = {};
    for (int c = 0; c < channels; ++c)
        out[c] = recording.m_channels[static_cast<size_t>(c)]->m_samples.get();
    const bool nativeOrder = bigEndian == (std::endian::native == std::endian::big);
    if (channels == 1 && nativeOrder && masks.first == 0) {
        // Plain mono data is the channel array itself, byte for byte.
        archive.Read(out[0], static_cast<size_t>(frames) * 2);
        return archive.Failed() ? ConvertStatus::ReadFailed : ConvertStatus::Done;
    }
    const unsigned int swap = nativeOrder ? 0 : 8;
    const int64_t blockFrames = std::min(frames, SIXTEEN_BIT_FRAMES_PER_BLOCK);
    const auto blockWords = static_cast<size_t>(blockFrames * channels);
    std::vector<uint16_t> blocks[2] = {std::vector<uint16_t>(blockWords), std::vector<uint16_t>(blockWords)};
    const auto framesIn = [&](int64_t block) { return std::min(frames - block * blockFrames, blockFrames); };
    const int64_t blockCount = blockFrames > 0 ? (frames + blockFrames - 1) / blockFrames : 0;
    ProgressStage("reading", static_cast<uint64_t>(frames));
    bool read = blockCount == 0 || archive.Read(blocks[0].data(), static_cast<size_t>(framesIn(0) * channels) * 2);
    // Block b is split while block b + 1 is read; a failed read ends the reading.
    for (int64_t b = 0; read && b < blockCount; ++b) {
        ParallelFor(2, [&](size_t job) {
            if (job == 0) {
                if (b + 1 < blockCount)
                    read = archive.Read(blocks[(b + 1) % 2].data(), static_cast<size_t>(framesIn(b + 1) * channels) * 2);
                return;
            }
            SplitSixteenBitBlock(blocks[b % 2].data(), framesIn(b), channels, swap, out[0], out[1], masks,
                                 b * blockFrames);
        });
        ProgressAdd(static_cast<uint64_t>(framesIn(b)));
    }
    return read ? ConvertStatus::Done : ConvertStatus::ReadFailed;
}

} // namespace

ConvertStatus ReadRecordingSamples(Archive& archive, const SampleCoding& coding, int channels, int64_t frames,
                                   Recording& recording, ScrambleMasks masks, bool nominal)
{
    if (coding.kind == SampleKind::Signed16) {
        recording.m_fullScale = FORMAT_FULL_SCALE_16;
        return ReadSixteenBitSamples(archive, coding.bigEndian, channels, frames, recording, masks);
    }
    return ReadScaledSamples(archive, coding, channels, frames, recording, nominal);
}
