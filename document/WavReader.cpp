/*
 * Reads a RIFF/WAVE recording into the document's Recording through a fixed sequence of steps:
 * fixed header, extra chunks before the samples, data chunk checks, sample format checks, then the
 * samples and a note of the file's contents. Each step returns Continue, Refused or Failed; Load
 * stops at the first other result, clears the recording, and returns false only for Failed.
 * Samples always end as 16-bit channels: 16-bit PCM is copied, XOR-unscrambled for one auxi
 * version, while 24/32-bit integer and 32-bit float are scaled so the peak becomes 16383. Refuse
 * traces each reason and keeps the first for the user; FinishLoad then duplicates mono, loads
 * calibration, sets the view and runs the analysis.
 */
#include "document/WavFile.h"

#include "calibration/CalibrationTable.h"
#include "document/QuorvaneDoc.h"
#include "document/SharedState.h"
#include "platform/Archive.h"
#include "platform/Trace.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Frames converted per block read: large enough to stream at disk speed, small enough to
// stay in cache.
constexpr int64_t FRAMES_PER_BLOCK = 1 << 16;

// Extra chunks larger than this end the walk: they are not dumped and no data follows.
constexpr uint32_t MAX_EXTRA_CHUNK_BYTES = 2048;

// One SYSTEMTIME stamp of the auxi record as the console shows it (no day of the week).
void TraceTimeStamp(const char* suffix, const std::array<uint16_t, 7>& values)
{
    // The order matches the seven values ReadAuxi passes, which leave out the weekday field.
    static const char* const NAMES[7] = {"year", "month", "day", "hr", "min", "sec", "msec"};
    for (size_t i = 0; i < values.size(); ++i)
        Trace("%s%s = %d\n", NAMES[i], suffix, values[i]);
    Trace("\n");
}

// ReadPcm16's mono path reads file bytes straight into the int16_t array, which is right only when
// the machine's byte order is little-endian, the same order in which the samples are assembled by
// hand elsewhere.
static_assert(std::endian::native == std::endian::little, "16-bit samples are read straight into the channels");

} // namespace

std::string FourCcText(uint32_t id)
{
    // The low byte becomes the first character; a zero byte ends the string early, because
    // building a std::string from a char pointer stops at the first NUL.
    const char text[5] = {static_cast<char>(id & 0xFF), static_cast<char>((id >> 8) & 0xFF),
                          static_cast<char>((id >> 16) & 0xFF), static_cast<char>((id >> 24) & 0xFF), 0};
    return std::string(text);
}

bool WavReader::IsCandidate() const
{
    const std::string& name = m_archive.FileName();
    const size_t dot = name.rfind('.');
    // A name with no dot is compared whole; the comparison is case-sensitive, so ".WAV" is not a
    // candidate.
    const std::string extension = dot == std::string::npos ? name : name.substr(dot);
    // 44 bytes is the fixed part ReadHeader reads: twenty bytes of RIFF and fmt headers, sixteen
    // of fmt body and the eight-byte header of the next chunk.
    return extension == ".wav" && m_archive.Length() >= 44;
}

bool WavReader::Load()
{
    // Reset before the candidate check, so a refused file does not keep a rate correction or chunk
    // tag from an earlier load.
    m_doc.m_recording.m_rateCorrection = 0;
    m_doc.m_recording.m_extraChunk = 0;
    m_doc.m_recording.m_generated = false;
    if (!IsCandidate()) {
        m_doc.m_recording.m_file.reset();
        // Refuse keeps only the first reason, so the old one must be cleared for this file's
        // reason to be kept.
        m_doc.m_recording.m_refusal.clear();
        Refuse("Invalid file extension. Not .wav\n");
        return true;
    }
    m_doc.ClearRecording();
    m_doc.m_recording.m_file.reset();
    m_doc.m_recording.m_refusal.clear();

    Step step = ReadHeader();
    if (step == Step::Continue)
        step = WalkExtraChunks();
    if (step == Step::Continue)
        step = CheckDataChunk();
    if (step == Step::Continue)
        step = CheckSampleFormat();
    if (step == Step::Continue) {
        const WavHeader& h = m_doc.m_recording.m_header;
        // BlockAlign is nonzero here: CheckSampleFormat allows only 16, 24 or 32 bits matching the
        // storage size, so each frame takes at least two bytes per channel. For example, stereo
        // 16-bit data of 4000 bytes gives 1000 frames, and a trailing partial frame is dropped.
        int64_t frames = h.Subchunk2Size / h.BlockAlign;
        // The analysis defaults are copied first so the length limit below uses the application's
        // m_maxFileLength.
        if (g_sharedState && g_sharedState->m_analysisDefaults)
            m_doc.m_analysisParams.CopyFrom(*g_sharedState->m_analysisDefaults);
        // m_maxFileLength counts millions of frames: 2.5 gives 2,500,000. Taking the minimum in
        // double before the cast keeps a huge value from overflowing the conversion to int64_t,
        // and the clamp turns a negative one into 0.
        const double wanted = m_doc.m_analysisParams.m_maxFileLength * 1000000.0;
        const int64_t limit = std::clamp<int64_t>(static_cast<int64_t>(std::min<double>(wanted, MAX_RECORDING_FRAMES)), 0,
                                                  MAX_RECORDING_FRAMES);
        if (frames > limit) {
            Trace("Warning. Length truncated from %d to %d samples\n", static_cast<int>(frames), static_cast<int>(limit));
            // The full length is kept so the rest of the program can show what was cut; only the
            // first `frames` frames are read.
            m_doc.m_recording.m_untruncatedLength = static_cast<int32_t>(frames);
            frames = limit;
        }
        step = ReadSamples(frames);
        if (step == Step::Continue)
            NoteFileContents();
    }
    // A refusal still returns true, as the header promises, with the reason in m_refusal; only an
    // archive failure returns false.
    if (step != Step::Continue) {
        m_doc.ClearRecording();
        return step != Step::Failed;
    }
    FinishLoad();
    return true;
}

WavReader::Step WavReader::ReadHeader()
{
    WavHeader& h = m_doc.m_recording.m_header;
    // Cleared so fields of an earlier recording cannot survive into this one.
    h = WavHeader();
    // The archive's failure is checked once, after the data chunk header has also been read, so
    // every field is read whatever happens.
    h.ChunkID = m_archive.ReadU32();
    h.ChunkSize = m_archive.ReadU32();
    h.Format = m_archive.ReadU32();
    h.Subchunk1ID = m_archive.ReadU32();
    h.Subchunk1Size = m_archive.ReadU32();
    h.AudioFormat = m_archive.ReadU16();
    h.NumChannels = m_archive.ReadU16();
    h.SampleRate = m_archive.ReadU32();
    h.ByteRate = m_archive.ReadU32();
    h.BlockAlign = m_archive.ReadU16();
    h.BitsPerSample = m_archive.ReadU16();
    Trace("ChunkID = 0x%x = %s\n", h.ChunkID, FourCcText(h.ChunkID).c_str());
    Trace("ChunkSize = 0x%x\n", h.ChunkSize);
    Trace("Format = 0x%x\n", h.Format);
    Trace("Subchunk1ID = 0x%x = %s\n", h.Subchunk1ID, FourCcText(h.Subchunk1ID).c_str());
    Trace("Subchunk1Size = 0x%x\n", h.Subchunk1Size);
    Trace("AudioFormat = 0x%x\n", h.AudioFormat);
    Trace("NumChannels = 0x%x\n", h.NumChannels);
    Trace("SampleRate = %d\n", static_cast<int>(h.SampleRate));
    Trace("ByteRate = 0x%x\n", h.ByteRate);
    Trace("BlockAlign = 0x%x\n", h.BlockAlign);
    Trace("BitsPerSample = 0x%x\n", h.BitsPerSample);

    // Everything after this divides by the channel count.
    if (h.NumChannels == 0) {
        Refuse("Rejected as NumChannels is 0\n");
        return Step::Refused;
    }
    // Bytes per sample of one channel: stereo with BlockAlign 4 gives 2. CheckSampleFormat
    // compares it with BitsPerSample.
    m_storageSize = h.BlockAlign / h.NumChannels;

    if (h.Subchunk1Size != 16) {
        Trace("Warning: Subchunk1Size is %d not 16. Ignoring extra bytes\n", static_cast<int>(h.Subchunk1Size));
        // Extra bytes past the end of the file would end the read anyway; dumping them
        // byte by byte first could print gigabytes.
        if (h.Subchunk1Size > 16 && 20 + static_cast<uint64_t>(h.Subchunk1Size) > m_archive.Length()) {
            m_archive.Skip(h.Subchunk1Size - 16);
            return Step::Failed;
        }
        // Bytes beyond sixteen are printed in hex and discarded; a size below sixteen prints
        // nothing, and the fixed 16-byte layout is still assumed.
        for (uint32_t i = 16; i < h.Subchunk1Size; ++i) {
            const uint8_t byte = m_archive.ReadU8();
            if (m_archive.Failed())
                return Step::Failed;
            Trace("%2.2x ", byte);
        }
        Trace("\n");
    }

    // Only the first failing check is reported. The data chunk header is read even after a
    // refusal, and the refusal is returned only once that read has succeeded.
    bool refused = true;
    if (h.ChunkID != RIFF_ID)
        Refuse("Invalid ChunkID (NOT RIFF)\n");
    else if (h.Format != WAVE_ID)
        Refuse("Invalid Format (Not WAVE)\n");
    else if (static_cast<int64_t>(m_archive.Length()) - 8 != static_cast<int64_t>(h.ChunkSize))
        Refuse("File length does not match ChunkSize\n");
    else
        refused = false;

    h.Subchunk2ID = m_archive.ReadU32();
    h.Subchunk2Size = m_archive.ReadU32();
    // The bytes after the data chunk header, counted from the 44-byte fixed layout; each walked
    // chunk and its next header are subtracted as the walk goes.
    m_remaining = static_cast<int64_t>(m_archive.Length()) - 44;
    if (m_archive.Failed())
        return Step::Failed;
    return refused ? Step::Refused : Step::Continue;
}

WavReader::Step WavReader::WalkExtraChunks()
{
    WavHeader& h = m_doc.m_recording.m_header;
    // Walks a chunk only when it is not data, is 1 to 2048 bytes long and leaves room for the
    // following 8-byte header. Any other chunk ends the walk, and CheckDataChunk refuses it if it
    // is not data. For example, a 26-byte LIST chunk with 10,000 bytes remaining is walked.
    while (m_remaining > static_cast<int64_t>(h.Subchunk2Size) + 8 && h.Subchunk2Size >= 1 &&
           h.Subchunk2Size <= MAX_EXTRA_CHUNK_BYTES && h.Subchunk2ID != DATA_ID) {
        const uint32_t size = h.Subchunk2Size;
        Trace("Subchunk2ID = 0x%x = %s\n", h.Subchunk2ID, FourCcText(h.Subchunk2ID).c_str());
        Trace("Subchunk2Size = 0x%x\n", size);
        // The body is subtracted here; the pad byte and the next header are subtracted below.
        m_remaining -= size;
        uint32_t used = 0;
        // An auxi chunk shorter than the record is dumped as unknown and counted among the dropped
        // chunks.
        if (size >= AUXI_RECORD_BYTES && h.Subchunk2ID == AUXI_ID) {
            ReadAuxi();
            used = AUXI_RECORD_BYTES;
        } else if (size >= 4 && h.Subchunk2ID == RCVR_ID) {
            ReadRcvr();
            used = 4;
        } else {
            Trace("Dump of unknown %d byte block \"%s\"\n", static_cast<int>(size), FourCcText(h.Subchunk2ID).c_str());
        }
        // Only the auxi record is written back.
        if (used != AUXI_RECORD_BYTES)
            m_droppedChunks.push_back(h.Subchunk2ID);
        Trace("16 bit dump");
        // DumpRest consumes the rest as whole 16-bit values: a 26-byte unknown chunk prints 13
        // values, and for an odd size the last byte is left for the skip below.
        DumpRest(size - used);
        if (size % 2) {
            // The odd last byte is not dumped; it is skipped together with the pad byte
            // that keeps RIFF chunks on even offsets, so the next header is read where the
            // next chunk begins and the remaining count stays true.
            Trace("Ignore remaining %d bytes\n", 1);
            m_archive.Skip(2);
            m_remaining -= 1;
        }
        h.Subchunk2ID = m_archive.ReadU32();
        h.Subchunk2Size = m_archive.ReadU32();
        // The next chunk's eight header bytes leave the remaining count as well.
        m_remaining -= 8;
        if (m_archive.Failed())
            return Step::Failed;
    }
    return Step::Continue;
}

void WavReader::ReadAuxi()
{
    // Fields are read in file order. Freq becomes the centre frequency in Hz, which FinishLoad
    // turns into the view centre and the response calibration's reference; Version selects
    // ReadPcm16's unscrambling.
    AuxiRecord& a = m_doc.m_recording.m_auxi;
    m_doc.m_recording.m_extraChunk = AUXI_ID;
    // Two eight-field stamps; the weekday fields are read so the following fields line up, but
    // they are not traced.
    uint16_t* stamps[16] = {&a.year,  &a.month,  &a.weekday,  &a.day,  &a.hr,  &a.min,  &a.sec,  &a.msec,
                            &a.year2, &a.month2, &a.weekday2, &a.day2, &a.hr2, &a.min2, &a.sec2, &a.msec2};
    for (uint16_t* field : stamps)
        *field = m_archive.ReadU16();
    a.Freq = m_archive.ReadU32();
    for (uint32_t& fq : a.Fq)
        fq = m_archive.ReadU32();
    a.Version = m_archive.ReadU32();
    a.Fr = m_archive.ReadU16();
    a.Fs = m_archive.ReadU16();
    a.Freq2 = m_archive.ReadU32();

    TraceTimeStamp("", {a.year, a.month, a.day, a.hr, a.min, a.sec, a.msec});
    TraceTimeStamp("2", {a.year2, a.month2, a.day2, a.hr2, a.min2, a.sec2, a.msec2});
    Trace("Freq = %d\n", static_cast<int>(a.Freq));
    for (int i = 0; i < 4; ++i)
        Trace("Fq[%d] = %d\n", i, static_cast<int>(a.Fq[i]));
    Trace("Version = %x\n", a.Version);
    Trace("Fr = %d\n", a.Fr);
    Trace("Fs = %d\n", a.Fs);
    Trace("Freq2 = %d\n", static_cast<int>(a.Freq2));
    Trace("\n");
    m_doc.m_recording.m_centreFrequency = static_cast<double>(a.Freq);
    m_doc.m_recording.m_auxiVersion = a.Version;
}

void WavReader::ReadRcvr()
{
    m_doc.m_recording.m_extraChunk = RCVR_ID;
    // The rcvr chunk's first four bytes are the frequency; WalkExtraChunks dumps whatever follows.
    m_doc.m_recording.m_rcvrFrequency = m_archive.ReadU32();
    Trace("Freq = %d\n", static_cast<int>(m_doc.m_recording.m_rcvrFrequency));
    Trace("\n");
    m_doc.m_recording.m_centreFrequency = static_cast<double>(m_doc.m_recording.m_rcvrFrequency);
    // One recorder writes 1999000 for its 2 MS/s recordings.
    if (m_doc.m_recording.m_header.SampleRate == 1999000) {
        Trace("WARNING: Corrected the Samplerate. Added 1KHz\n");
        // Kept so the correction can be reported; Load resets it to 0 for every file. For example,
        // 1,999,000 becomes 2,000,000.
        m_doc.m_recording.m_rateCorrection = 1000;
        m_doc.m_recording.m_header.SampleRate += 1000;
    }
}

void WavReader::DumpRest(uint32_t bytes)
{
    // Sixteen values per console line, with a colon after every four; the first value starts a new
    // line.
    for (uint32_t k = 0; k + 2 <= bytes; k += 2) {
        if (k % 32 == 0)
            Trace("\n");
        else if (k % 8 == 0)
            Trace(":");
        const int16_t value = static_cast<int16_t>(m_archive.ReadU16());
        Trace("%d ", value);
    }
    Trace("\n");
}

// A missing data ID and a short file only mark the data unloadable and still continue, so the
// channel check and the format checks are traced too; CheckSampleFormat then refuses. Refuse keeps
// the first of these reasons.
WavReader::Step WavReader::CheckDataChunk()
{
    const WavHeader& h = m_doc.m_recording.m_header;
    Trace("Subchunk2ID = 0x%x = %s\n", h.Subchunk2ID, FourCcText(h.Subchunk2ID).c_str());
    Trace("Subchunk2Size = 0x%x\n", h.Subchunk2Size);
    if (h.Subchunk2ID != DATA_ID) {
        Refuse("ERROR. No 'data' block ID found!\n");
        m_dataLoadable = false;
    }
    // For example, a data size of 4000 with 3000 bytes remaining is refused; with 4100 remaining
    // it is only a warning, and NoteFileContents names the chunks after the samples.
    if (m_remaining < static_cast<int64_t>(h.Subchunk2Size)) {
        Refuse("ERROR. The remaining file size is smaller than the data subchunk size\n");
        Trace("Remaining file = %ld\n", static_cast<long>(m_remaining));
        Trace("subchunk size = %ld\n", static_cast<long>(h.Subchunk2Size));
        m_dataLoadable = false;
    } else if (m_remaining > static_cast<int64_t>(h.Subchunk2Size)) {
        Trace("Warning. The remaining file size is greater than the data subchunk size\n");
        Trace("Remaining file = %ld\n", static_cast<long>(m_remaining));
        Trace("subchunk size = %ld\n", static_cast<long>(h.Subchunk2Size));
    }
    // The readers and FinishLoad work with two channel slots, so a third channel has nowhere to
    // go.
    if (h.NumChannels > 2) {
        Refuse("Rejected as there are more than %d channels!\n", 2);
        return Step::Refused;
    }
    return Step::Continue;
}

WavReader::Step WavReader::CheckSampleFormat()
{
    const WavHeader& h = m_doc.m_recording.m_header;
    // WAVE format code 1 is integer PCM and 3 is IEEE float; any other code is refused as
    // compressed. 8-bit integer data is refused because it is not 16, 24 or 32 bits.
    if (h.AudioFormat == 1) {
        // The declared bits must fill each sample's storage: 24-bit stereo needs BlockAlign 6,
        // giving 3 bytes per sample.
        if (h.BitsPerSample != 8 * m_storageSize) {
            Refuse("Rejected as its a %d bit integer format but storage size is %d bytes\n", h.BitsPerSample,
                  static_cast<int>(m_storageSize));
            return Step::Refused;
        }
        if (h.BitsPerSample == 16) {
            Trace("OK, 16 bit integer format\n");
        } else if (h.BitsPerSample == 24) {
            Trace("OK, 24 bit integer format\n");
        } else if (h.BitsPerSample == 32) {
            Trace("OK, 32 bit integer format\n");
        } else {
            Refuse("Rejected as its a %d bit integer format (not 16 / 24 bits)\n", h.BitsPerSample);
            return Step::Refused;
        }
    } else if (h.AudioFormat == 3) {
        if (h.BitsPerSample == 32 && m_storageSize == 4) {
            Trace("OK, 32 bit float format\n");
            m_isFloat = true;
        } else {
            Refuse("Rejected as its a float format but not 32 bits\n");
            // Unlike the other refusals this does not return at once; the unloadable check below
            // refuses it.
            m_dataLoadable = false;
        }
    } else {
        Refuse("Rejected as its a compressed format\n");
        return Step::Refused;
    }
    if (!m_dataLoadable)
        return Step::Refused;
    // Every analysis divides by the sample rate.
    if (h.SampleRate == 0) {
        Refuse("Rejected as the sample rate is 0\n");
        return Step::Refused;
    }
    return Step::Continue;
}

WavReader::Step WavReader::ReadSamples(int64_t frames)
{
    const WavHeader& h = m_doc.m_recording.m_header;
    // Where the samples begin, so NoteFileContents can find the chunks that follow the data.
    m_dataStart = m_archive.Position();
    for (int c = 0; c < h.NumChannels; ++c) {
        // Channels are left uninitialised because every sample is written by ReadPcm16 or
        // ReadScaled. The count grows only as each channel is created.
        m_doc.m_recording.m_channels[c] = SampleChannel::Create(static_cast<int32_t>(frames), h.SampleRate, SampleFill::Uninitialised);
        if (!m_doc.m_recording.m_channels[c]) {
            Refuse("ERROR. Not enough memory for %d samples per channel\n", static_cast<int>(frames));
            return Step::Refused;
        }
        m_doc.m_recording.m_channelCount = c + 1;
    }
    return h.BitsPerSample == 16 && !m_isFloat ? ReadPcm16(frames) : ReadScaled(frames);
}

WavReader::Step WavReader::ReadPcm16(int64_t frames)
{
    const int channels = m_doc.m_recording.m_header.NumChannels;
    // Only the recorder's scrambled auxi version is XORed: one mask for the first channel and
    // another for the rest. Otherwise both masks are zero and the XOR leaves each sample
    // unchanged.
    const bool scrambled = m_doc.m_recording.m_auxiVersion == SCRAMBLED_VERSION;
    const uint16_t masks[2] = {scrambled ? SCRAMBLE_MASK_FIRST : uint16_t(0), scrambled ? SCRAMBLE_MASK_OTHER : uint16_t(0)};
    int16_t* out[2] = {m_doc.m_recording.m_channels[0]->m_samples.get(), channels > 1 ? m_doc.m_recording.m_channels[1]->m_samples.get() : nullptr};

    if (channels == 1 && !scrambled) {
        // Mono 16-bit data is the channel array itself, byte for byte on this machine.
        m_archive.Read(out[0], static_cast<size_t>(frames) * 2);
        return m_archive.Failed() ? Step::Failed : Step::Continue;
    }
    // One block of interleaved frames, sized for the smaller of the recording and a full block:
    // full stereo blocks take 65536 × 2 × 2 = 262,144 bytes.
    std::vector<uint8_t> block(static_cast<size_t>(std::min(frames, FRAMES_PER_BLOCK)) * channels * 2);
    for (int64_t done = 0; done < frames;) {
        const int64_t count = std::min(frames - done, FRAMES_PER_BLOCK);
        if (!m_archive.Read(block.data(), static_cast<size_t>(count) * channels * 2))
            return Step::Failed;
        const uint8_t* in = block.data();
        for (int64_t f = 0; f < count; ++f) {
            for (int c = 0; c < channels; ++c, in += 2) {
                // The two bytes are assembled low byte first, the order in which the file stores
                // them.
                const uint16_t raw = static_cast<uint16_t>(in[0] | (in[1] << 8));
                out[c][done + f] = static_cast<int16_t>(raw ^ masks[c == 0 ? 0 : 1]);
            }
        }
        done += count;
    }
    return Step::Continue;
}

WavReader::Step WavReader::ReadScaled(int64_t frames)
{
    const int channels = m_doc.m_recording.m_header.NumChannels;
    const int bits = m_doc.m_recording.m_header.BitsPerSample;
    const int bytesPerSample = bits / 8;
    // Floats are kept because the scale depends on the peak of the whole recording, which is known
    // only once every sample has been read. At least one element is allocated, so an empty
    // recording still gets a buffer.
    std::vector<std::unique_ptr<float[]>> values(channels);
    for (auto& buffer : values) {
        buffer.reset(new (std::nothrow) float[static_cast<size_t>(std::max<int64_t>(frames, 1))]);
        if (!buffer) {
            Refuse("ERROR. Not enough memory for %d samples per channel\n", static_cast<int>(frames));
            return Step::Refused;
        }
    }

    // Both start at 0, so the largest magnitude is never negative and an all-zero recording gives
    // a scale of 0.
    float max = 0.0f;
    float min = 0.0f;
    int64_t notFinite = 0;
    std::vector<uint8_t> block(static_cast<size_t>(std::min(frames, FRAMES_PER_BLOCK)) * channels * bytesPerSample);
    for (int64_t done = 0; done < frames;) {
        const int64_t count = std::min(frames - done, FRAMES_PER_BLOCK);
        if (!m_archive.Read(block.data(), static_cast<size_t>(count) * channels * bytesPerSample))
            return Step::Failed;
        const uint8_t* in = block.data();
        for (int64_t f = 0; f < count; ++f) {
            for (int c = 0; c < channels; ++c, in += bytesPerSample) {
                float value;
                if (bits == 24) {
                    // The low two bytes are taken unsigned and the top byte is sign-extended:
                    // bytes 00 00 80 give −128 × 65536 = −8,388,608.
                    const int32_t low = in[0] | (in[1] << 8);
                    const int32_t high = static_cast<int8_t>(in[2]);
                    value = static_cast<float>(high * 65536 + low);
                } else {
                    const uint32_t word = static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) |
                                          (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[3]) << 24);
                    if (m_isFloat) {
                        std::memcpy(&value, &word, sizeof value);
                        // NaN and infinity would make the scale meaningless and their
                        // conversion undefined; they carry no signal.
                        if (!std::isfinite(value)) {
                            value = 0.0f;
                            ++notFinite;
                        }
                    } else {
                        // A float keeps 24 significant bits, so large 32-bit values are rounded,
                        // which is still far finer than the 16-bit result.
                        value = static_cast<float>(static_cast<int32_t>(word));
                    }
                }
                max = std::max(max, value);
                min = std::min(min, value);
                values[c][done + f] = value;
            }
        }
        done += count;
    }

    if (m_isFloat)
        Trace("max=%10f, min=%10f\n", max, min);
    else
        Trace("max=%10.0f, min=%10.0f\n", max, min);
    if (notFinite)
        Trace("Warning. %ld samples were not finite numbers and were read as 0\n", static_cast<long>(notFinite));

    // The peak magnitude maps to 16383: a 24-bit full-scale negative sample of −8,388,608 gives
    // scale 16383/8,388,608 and becomes −16383.
    const float largest = std::max(max, -min);
    const float scale = largest > 0.0f ? 16383.0f / largest : 0.0f;
    // A recording whose largest magnitude is a denormal float overflows the single-
    // precision scale; in double the same scaling stays finite.
    const bool singlePrecision = std::isfinite(scale);
    const double wideScale = largest > 0.0f ? 16383.0 / largest : 0.0;
    for (int c = 0; c < channels; ++c) {
        int16_t* out = m_doc.m_recording.m_channels[c]->m_samples.get();
        const float* in = values[c].get();
        if (singlePrecision) {
            for (int64_t i = 0; i < frames; ++i)
                out[i] = static_cast<int16_t>(static_cast<int32_t>(in[i] * scale));
        } else {
            for (int64_t i = 0; i < frames; ++i)
                out[i] = static_cast<int16_t>(static_cast<int32_t>(in[i] * wideScale));
        }
        // Each channel's floats are freed as soon as they are converted, which lowers the peak
        // memory used.
        values[c].reset();
    }
    return Step::Continue;
}

void WavReader::Refuse(const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    // vsnprintf truncates a reason longer than 255 characters and always ends the buffer with a
    // NUL.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    Trace("%s", line);
    std::string& refusal = m_doc.m_recording.m_refusal;
    // Only the first reason is kept, with trailing newlines removed, so the user sees what stopped
    // the load first and not a later consequence.
    if (refusal.empty()) {
        refusal = line;
        while (!refusal.empty() && refusal.back() == '\n')
            refusal.pop_back();
    }
}

void WavReader::NoteFileContents()
{
    const WavHeader& h = m_doc.m_recording.m_header;
    FileContents file;
    file.m_audioFormat = h.AudioFormat;
    file.m_bitsPerSample = h.BitsPerSample;
    file.m_channels = h.NumChannels;
    // The full frame count from the header, even when Load read fewer frames because of
    // truncation.
    file.m_frames = h.Subchunk2Size / h.BlockAlign;
    file.m_droppedChunks = m_droppedChunks;

    // Chunks after the samples (cue points, LIST texts) are never read, only named: a
    // save would leave them out. Their headers are walked quietly, so the account stays
    // as it is, and a walk that runs off the end simply stops.
    constexpr int MAX_NAMED = 16;
    const uint64_t length = m_archive.Length();
    // The walk starts after the samples and their pad byte: data starting at 44 with 4001 bytes
    // gives 4046.
    uint64_t at = m_dataStart + h.Subchunk2Size + (h.Subchunk2Size % 2);
    // Each header must fit within the file and lie at or past the current position, since Skip
    // only moves forward. At most sixteen chunks are named.
    for (int named = 0; named < MAX_NAMED && at + 8 <= length && at >= m_archive.Position(); ++named) {
        if (!m_archive.Skip(at - m_archive.Position()))
            break;
        const uint32_t id = m_archive.ReadU32();
        const uint32_t size = m_archive.ReadU32();
        // A zero ID is taken as the end of the chunks.
        if (m_archive.Failed() || id == 0)
            break;
        file.m_droppedChunks.push_back(id);
        // Moves past the header, the body and the pad byte that keeps the next chunk on an even
        // offset.
        at += 8 + static_cast<uint64_t>(size) + (size % 2);
    }
    m_doc.m_recording.m_file = std::move(file);
}

void WavReader::FinishLoad()
{
    CQuorvaneDoc& doc = m_doc;
    // A mono file is duplicated into the second slot, so a successful .wav load always leaves two
    // channels.
    if (doc.m_recording.m_channelCount == 1) {
        doc.m_recording.m_channels[1] = doc.m_recording.m_channels[0]->Clone();
        if (!doc.m_recording.m_channels[1]) {
            // A failure here clears the recording after everything else has passed, and Load still
            // returns true with the reason kept.
            Refuse("ERROR. Not enough memory for %d samples per channel\n", static_cast<int>(doc.m_recording.m_channels[0]->m_count));
            doc.ClearRecording();
            return;
        }
        doc.m_recording.m_channelCount = 2;
    }

    // Calibration files are looked up by the recording's name and path. A response curve that
    // loads with points is shifted so its value at the centre frequency is zero: a 3 dB value at
    // the centre lowers the whole curve by 3 dB.
    doc.m_recording.m_hereCalibration->SetRecording(m_archive.FileName(), m_archive.FilePath());
    doc.m_recording.m_hereCalibration->LoadViewFile();
    doc.m_recording.m_responseCalibration->SetRecording(m_archive.FileName(), m_archive.FilePath());
    if (doc.m_recording.m_responseCalibration->FindAndLoad() > 0) {
        const double atCentre = doc.m_recording.m_responseCalibration->Interpolate(doc.m_recording.m_centreFrequency);
        doc.m_recording.m_responseCalibration->OffsetValues(-atCentre);
    }

    CviewParams& view = doc.m_viewParams;
    // The defaults come first, so the recording's centre, tables and width below replace the
    // copied values.
    if (g_sharedState && g_sharedState->m_viewDefaults)
        view.CopyViewValuesFrom(*g_sharedState->m_viewDefaults);
    view.m_spectrumCentre = doc.m_recording.m_centreFrequency / 1000000.0;
    view.m_hereTable = doc.m_recording.m_hereCalibration.get();
    view.m_thereTable = doc.m_recording.m_thereCalibration.get();
    // The same rule as FullSpectrumWidthKHz: 2,000,000 samples/s gives 2000 kHz, and 44,100 gives
    // 44 kHz.
    view.m_spectrumWidth = 2.0 * (doc.m_recording.m_header.SampleRate / 2000);
    // A zero centre means neither an auxi nor an rcvr chunk supplied a frequency.
    if (doc.m_recording.m_centreFrequency == 0.0)
        view.m_showIqRotate = true;

    // 16383 is the peak to which ReadScaled maps samples.
    doc.RunAnalysis(16383.0);
    if (g_sharedState)
        g_sharedState->m_documents.push_back(&doc);
}
