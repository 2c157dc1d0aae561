#include "recording/WavFile.h"

#include "recording/Readers.h"
#include "recording/Recording.h"
#include "platform/Archive.h"
#include "platform/Trace.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Extra chunks larger than this end the walk: they are not dumped and no data follows.
constexpr uint32_t MAX_EXTRA_CHUNK_BYTES = 2048;

// One SYSTEMTIME stamp of the auxi record as the console shows it (no day of the week).
void TraceTimeStamp(const char* suffix, const std::array<uint16_t, 7>& values)
{
    static const char* const NAMES[7] = {"year", "month", "day", "hr", "min", "sec", "msec"};
    for (size_t i = 0; i < values.size(); ++i)
        Trace("%s%s = %d\n", NAMES[i], suffix, values[i]);
    Trace("\n");
}

static_assert(std::endian::native == std::endian::little, "16-bit samples are read straight into the channels");

} // namespace

std::string FourCcText(uint32_t id)
{
    const char text[5] = {static_cast<char>(id & 0xFF), static_cast<char>((id >> 8) & 0xFF),
                          static_cast<char>((id >> 16) & 0xFF), static_cast<char>((id >> 24) & 0xFF), 0};
    return std::string(text);
}

bool WavReader::IsCandidate()
{
    if (!HasExtension(m_archive.FileName(), ".wav")) {
        m_refusals.Refuse(Refusal::NotWavName, "Invalid file extension. Not .wav\n");
        return false;
    }
    if (m_archive.Length() < 44) {
        m_refusals.Refuse(Refusal::TooShortForWav, "Rejected as the file holds %llu bytes, fewer than the 44 of a .wav header\n",
                          static_cast<unsigned long long>(m_archive.Length()));
        return false;
    }
    return true;
}

ReadResult WavReader::Load()
{
    m_recording.m_rateCorrection = 0;
    m_recording.m_extraChunk = 0;
    m_recording.m_generated = false;
    m_recording.m_file.reset();
    if (!IsCandidate())
        return m_refusals.Result();
    m_recording.ClearChannels();

    Step step = ReadHeader();
    if (step == Step::Continue)
        step = WalkExtraChunks();
    if (step == Step::Continue)
        step = CheckDataChunk();
    if (step == Step::Continue)
        step = CheckSampleFormat();
    int64_t frames = 0;
    if (step == Step::Continue)
        step = CountFrames(frames);
    if (step == Step::Continue) {
        const std::optional<FrameSpan> span =
            FramesToRead(m_recording, frames, m_recording.m_header.SampleRate, m_limits, m_refusals);
        step = span ? ReadSamples(*span) : Step::Refused;
    }
    if (step == Step::Continue) {
        NoteFileContents();
        m_refusals.Forget();
        if (!MakeTwoChannels(m_recording, m_refusals))
            step = Step::Refused;
    }
    if (step != Step::Continue) {
        m_recording.ClearChannels();
        if (step == Step::Failed)
            m_refusals.FileEndedEarly();
    }
    return m_refusals.Result();
}

WavReader::Step WavReader::ReadHeader()
{
    WavHeader& h = m_recording.m_header;
    h = WavHeader();
    h.ChunkID = m_archive.ReadU32();
    h.ChunkSize = m_archive.ReadU32();
    h.Format = m_archive.ReadU32();
    h.Subchunk1ID = m_archive.ReadU32();
    h.Subchunk1Size = m_archive.ReadU32();
    if ((h.ChunkID == RF64_ID || h.ChunkID == BW64_ID) && h.Subchunk1ID == DS64_ID) {
        TraceRiffWords();
        if (const Step step = ReadDs64(); step != Step::Continue)
            return step;
    }
    h.AudioFormat = m_archive.ReadU16();
    h.NumChannels = m_archive.ReadU16();
    h.SampleRate = m_archive.ReadU32();
    h.ByteRate = m_archive.ReadU32();
    h.BlockAlign = m_archive.ReadU16();
    h.BitsPerSample = m_archive.ReadU16();
    if (!m_ds64)
        TraceRiffWords();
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
        m_refusals.Refuse(Refusal::NoChannels, "Rejected as NumChannels is 0\n");
        return Step::Refused;
    }
    m_storageSize = h.BlockAlign / h.NumChannels;

    if (h.Subchunk1Size != 16) {
        Trace("Warning: Subchunk1Size is %d not 16. Ignoring extra bytes\n", static_cast<int>(h.Subchunk1Size));
        // Extra bytes past the end of the file would end the read anyway; dumping them
        // byte by byte first could print gigabytes.
        if (h.Subchunk1Size > 16 && m_archive.Position() + h.Subchunk1Size - 16 > m_archive.Length()) {
            m_archive.Skip(h.Subchunk1Size - 16);
            return Step::Failed;
        }
        for (uint32_t i = 16; i < h.Subchunk1Size; ++i) {
            const uint8_t byte = m_archive.ReadU8();
            if (m_archive.Failed())
                return Step::Failed;
            // The extensible sub-format sits in the first 24 of these bytes.
            if (m_fmtExtra.size() < 64)
                m_fmtExtra.push_back(byte);
            Trace("%2.2x ", byte);
        }
        Trace("\n");
    }

    const Step riff = CheckRiffSize();
    h.Subchunk2ID = m_archive.ReadU32();
    h.Subchunk2Size = m_archive.ReadU32();
    // Classic files count from the canonical 44-byte header, extra fmt bytes or not; the
    // 64-bit containers from where the chunk after fmt begins.
    m_remaining = static_cast<int64_t>(m_archive.Length()) - (m_ds64 ? static_cast<int64_t>(m_archive.Position()) : 44);
    if (m_archive.Failed())
        return Step::Failed;
    return riff;
}

void WavReader::TraceRiffWords() const
{
    const WavHeader& h = m_recording.m_header;
    Trace("ChunkID = 0x%x = %s\n", h.ChunkID, FourCcText(h.ChunkID).c_str());
    Trace("ChunkSize = 0x%x\n", h.ChunkSize);
    Trace("Format = 0x%x\n", h.Format);
}

WavReader::Step WavReader::CheckRiffSize()
{
    const WavHeader& h = m_recording.m_header;
    if (h.ChunkID != RIFF_ID && !m_ds64) {
        m_refusals.Refuse(Refusal::NotRiff, "Invalid ChunkID (NOT RIFF)\n");
        return Step::Refused;
    }
    if (h.Format != WAVE_ID) {
        m_refusals.Refuse(Refusal::NotWave, "Invalid Format (Not WAVE)\n");
        return Step::Refused;
    }
    const uint64_t claimed = m_ds64 ? m_ds64->riffSize : h.ChunkSize;
    const uint64_t actual = m_archive.Length() - 8;
    if (claimed == actual)
        return Step::Continue;
    m_refusals.Refuse(Refusal::LengthMismatch, m_ds64 ? "File length does not match the ds64 RIFF size\n" : "File length does not match ChunkSize\n");
    // A recording cut off while it was written claims more than there is; what is there
    // may still be read when the caller wants it.
    if (claimed > actual && m_options.recoverCutOff) {
        m_riffExcess = claimed - actual;
        return Step::Continue;
    }
    return Step::Refused;
}

WavReader::Step WavReader::WalkExtraChunks()
{
    WavHeader& h = m_recording.m_header;
    while (m_remaining > static_cast<int64_t>(h.Subchunk2Size) + 8 && h.Subchunk2Size >= 1 &&
           h.Subchunk2Size <= MAX_EXTRA_CHUNK_BYTES && h.Subchunk2ID != DATA_ID) {
        const uint32_t size = h.Subchunk2Size;
        Trace("Subchunk2ID = 0x%x = %s\n", h.Subchunk2ID, FourCcText(h.Subchunk2ID).c_str());
        Trace("Subchunk2Size = 0x%x\n", size);
        m_remaining -= size;
        uint32_t used = 0;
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
        m_remaining -= 8;
        if (m_archive.Failed())
            return Step::Failed;
    }
    m_dataStart = m_archive.Position();
    m_dataBytes = h.Subchunk2Size;
    // 0xFFFFFFFF in a 64-bit container: the size is in the ds64 chunk.
    if (m_ds64 && h.Subchunk2ID == DATA_ID && h.Subchunk2Size == 0xFFFFFFFFu)
        m_dataBytes = m_ds64->dataSize;
    return Step::Continue;
}

void WavReader::ReadAuxi()
{
    AuxiRecord& a = m_recording.m_auxi;
    m_recording.m_extraChunk = AUXI_ID;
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
    m_recording.m_centreFrequency = static_cast<double>(a.Freq);
    m_recording.m_auxiVersion = a.Version;
    // The stamp's zone is the recorder's business: it is kept, but never called UTC.
    const StartTime start{a.year, a.month, a.day, a.hr, a.min, a.sec, false};
    if (IsValidStartTime(start))
        m_recording.m_startTime = start;
}

void WavReader::ReadRcvr()
{
    m_recording.m_extraChunk = RCVR_ID;
    m_recording.m_rcvrFrequency = m_archive.ReadU32();
    Trace("Freq = %d\n", static_cast<int>(m_recording.m_rcvrFrequency));
    Trace("\n");
    m_recording.m_centreFrequency = static_cast<double>(m_recording.m_rcvrFrequency);
    // One recorder writes 1999000 for its 2 MS/s recordings.
    if (m_recording.m_header.SampleRate == 1999000) {
        Trace("WARNING: Corrected the Samplerate. Added 1KHz\n");
        m_recording.m_rateCorrection = 1000;
        m_recording.m_header.SampleRate += 1000;
    }
}

void WavReader::DumpRest(uint32_t bytes)
{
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

WavReader::Step WavReader::CheckDataChunk()
{
    const WavHeader& h = m_recording.m_header;
    Trace("Subchunk2ID = 0x%x = %s\n", h.Subchunk2ID, FourCcText(h.Subchunk2ID).c_str());
    Trace("Subchunk2Size = 0x%x\n", h.Subchunk2Size);
    if (m_dataBytes != h.Subchunk2Size)
        Trace("Data size from ds64 = %llu\n", static_cast<unsigned long long>(m_dataBytes));
    if (h.Subchunk2ID != DATA_ID) {
        m_refusals.Refuse(Refusal::NoDataChunk, "ERROR. No 'data' block ID found!\n");
        m_dataLoadable = false;
    }
    if (m_remaining < 0 || static_cast<uint64_t>(m_remaining) < m_dataBytes) {
        m_refusals.Refuse(Refusal::DataShort, "ERROR. The remaining file size is smaller than the data subchunk size\n");
        Trace("Remaining file = %ld\n", static_cast<long>(m_remaining));
        Trace("subchunk size = %llu\n", static_cast<unsigned long long>(m_dataBytes));
        // CountFrames offers what is there to a caller that may recover it.
        if (m_options.recoverCutOff)
            m_dataShort = true;
        else
            m_dataLoadable = false;
    } else if (static_cast<uint64_t>(m_remaining) > m_dataBytes) {
        Trace("Warning. The remaining file size is greater than the data subchunk size\n");
        Trace("Remaining file = %ld\n", static_cast<long>(m_remaining));
        Trace("subchunk size = %llu\n", static_cast<unsigned long long>(m_dataBytes));
    }
    if (h.NumChannels > 2) {
        m_refusals.Refuse(Refusal::TooManyChannels, "Rejected as there are more than %d channels!\n", 2);
        return Step::Refused;
    }
    return Step::Continue;
}

WavReader::Step WavReader::CheckSampleFormat()
{
    const WavHeader& h = m_recording.m_header;
    uint16_t format = h.AudioFormat;
    if (format == WAVE_FORMAT_EXTENSIBLE) {
        // Sub-formats other than PCM and IEEE float are compressed.
        const std::optional<uint16_t> sub = ExtensibleSubFormat();
        format = sub && (*sub == 1 || *sub == 3) ? *sub : 0;
    }
    if (!TakeSampleFormat(format))
        return Step::Refused;
    if (!m_dataLoadable)
        return Step::Refused;
    // Every analysis divides by the sample rate.
    if (h.SampleRate == 0) {
        m_refusals.Refuse(Refusal::ZeroSampleRate, "Rejected as the sample rate is 0\n");
        return Step::Refused;
    }
    return Step::Continue;
}

// The "OK, ..." line names the container and the extensible header where the file has
// them, so that the account shows which of the forms was read.
bool WavReader::TakeSampleFormat(uint16_t format)
{
    const WavHeader& h = m_recording.m_header;
    const std::string form = std::string(m_ds64 ? FourCcText(h.ChunkID) + " " : "") +
                             (h.AudioFormat == WAVE_FORMAT_EXTENSIBLE ? "extensible " : "");
    if (format == 1) {
        if (h.BitsPerSample != 8 * m_storageSize) {
            m_refusals.Refuse(Refusal::StorageMismatch, "Rejected as its a %d bit integer format but storage size is %d bytes\n", h.BitsPerSample,
                  static_cast<int>(m_storageSize));
            return false;
        }
        static const SampleKind KINDS[] = {SampleKind::Unsigned8, SampleKind::Signed16, SampleKind::Signed24,
                                           SampleKind::Signed32};
        if (h.BitsPerSample % 8 || h.BitsPerSample < 8 || h.BitsPerSample > 32) {
            m_refusals.Refuse(Refusal::UnsupportedBits, "Rejected as its a %d bit integer format (not 16 / 24 bits)\n", h.BitsPerSample);
            return false;
        }
        m_coding = SampleCoding{KINDS[h.BitsPerSample / 8 - 1]};
        Trace("OK, %s%d bit %sinteger format\n", form.c_str(), h.BitsPerSample, h.BitsPerSample == 8 ? "unsigned " : "");
    } else if (format == 3) {
        if (h.BitsPerSample == 32 && m_storageSize == 4) {
            Trace("OK, %s32 bit float format\n", form.c_str());
            m_coding = SampleCoding{SampleKind::Float32};
        } else {
            m_refusals.Refuse(Refusal::FloatNot32, "Rejected as its a float format but not 32 bits\n");
            m_dataLoadable = false;
        }
    } else {
        m_refusals.Refuse(Refusal::Compressed, "Rejected as its a compressed format\n");
        return false;
    }
    return true;
}

WavReader::Step WavReader::CountFrames(int64_t& frames)
{
    const uint64_t align = m_recording.m_header.BlockAlign;
    const uint64_t there = m_archive.Length() > m_dataStart ? m_archive.Length() - m_dataStart : 0;
    // A ds64 size may claim up to 2^64 bytes; no count of frames wraps.
    const auto toFrames = [align](uint64_t bytes) {
        return static_cast<int64_t>(std::min<uint64_t>(bytes / align, std::numeric_limits<int64_t>::max()));
    };
    frames = toFrames(m_dataBytes);
    // Only what the size checks refuse is offered; what is there is counted from the end
    // of the file itself, as the remaining count above includes any extra fmt bytes.
    if (m_riffExcess == 0 && !m_dataShort)
        return Step::Continue;
    const CutOff cutOff{toFrames(std::min(m_dataBytes, there)), frames};
    if (!m_options.recoverCutOff(cutOff)) {
        Trace("Refused: the cut-off recording was not read\n");
        return Step::Refused;
    }
    Trace("Recovered %lld of %lld frames of a cut-off recording\n", static_cast<long long>(cutOff.framesPresent),
          static_cast<long long>(cutOff.framesClaimed));
    if (cutOff.framesPresent == 0) {
        m_refusals.Refuse(Refusal::CutOffNoFrame, "Rejected as the cut-off recording holds no complete frame\n");
        return Step::Refused;
    }
    frames = cutOff.framesPresent;
    return Step::Continue;
}

WavReader::Step WavReader::ReadSamples(const FrameSpan& span)
{
    const WavHeader& h = m_recording.m_header;
    // The frames before the range are passed by a seek, never read.
    const uint64_t first = m_dataStart + static_cast<uint64_t>(span.first) * h.BlockAlign;
    if (m_archive.Position() > first || !m_archive.Skip(first - m_archive.Position()))
        return Step::Failed;
    // Scrambled samples are no datatype SigMF knows.
    const bool scrambled = m_recording.m_auxiVersion == SCRAMBLED_VERSION;
    m_recording.m_stored = {first, static_cast<uint64_t>(span.count) * h.BlockAlign,
                            scrambled ? std::string() : SigmfDatatypeOf(m_coding, h.NumChannels)};
    const ScrambleMasks masks =
        scrambled ? ScrambleMasks{SCRAMBLE_MASK_FIRST, SCRAMBLE_MASK_OTHER} : ScrambleMasks{};
    switch (ReadSpanSamples(m_archive, m_coding, h.NumChannels, h.SampleRate, span, m_recording, m_limits, m_refusals,
                            masks)) {
    case SpanStatus::Done:
        return Step::Continue;
    case SpanStatus::Refused:
        return Step::Refused;
    case SpanStatus::Failed:
        break;
    }
    return Step::Failed;
}

void WavReader::NoteFileContents()
{
    const WavHeader& h = m_recording.m_header;
    FileContents file;
    file.m_audioFormat = h.AudioFormat;
    file.m_bitsPerSample = h.BitsPerSample;
    file.m_channels = h.NumChannels;
    // A cut-off recording holds only the frames that are there: saving it loses none of
    // those its header promised but never had.
    const uint64_t there = m_archive.Length() > m_dataStart ? m_archive.Length() - m_dataStart : 0;
    file.m_frames = static_cast<int64_t>(std::min(m_dataBytes, there) / h.BlockAlign);
    file.m_droppedChunks = m_droppedChunks;

    // Chunks after the samples (cue points, LIST texts) are never read, only named: a
    // save would leave them out. Their headers are walked quietly, so the account stays
    // as it is, and a walk that runs off the end simply stops.
    constexpr int MAX_NAMED = 16;
    const uint64_t length = m_archive.Length();
    uint64_t at = m_dataStart + m_dataBytes + (m_dataBytes % 2);
    for (int named = 0; named < MAX_NAMED && at + 8 <= length && at >= m_archive.Position(); ++named) {
        if (!m_archive.Skip(at - m_archive.Position()))
            break;
        const uint32_t id = m_archive.ReadU32();
        const uint32_t size = m_archive.ReadU32();
        if (m_archive.Failed() || id == 0)
            break;
        file.m_droppedChunks.push_back(id);
        at += 8 + static_cast<uint64_t>(size) + (size % 2);
    }
    m_recording.m_file = std::move(file);
}
