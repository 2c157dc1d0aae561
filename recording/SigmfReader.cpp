/*
 * Reads SigMF recordings in three forms. ReadSigmf chooses by extension: a .sigmf tar goes to
 * ReadTar, which finds the metadata and dataset members; a .sigmf-meta is read as text and its
 * dataset opened beside it; a .sigmf-data has its .sigmf-meta sibling opened. Every path ends in
 * ReadDataset, which runs ReadMeta (global fields, then captures and annotations) into a
 * SigmfMeta, checks the dataset's size with CheckSizes and passes the IqDescription to
 * ReadIqRecording. Each failed check records its reason in the shared Refusals and returns false,
 * and the caller then returns refusals.Result().
 */
#include "recording/SigmfReader.h"

#include "recording/IqRecording.h"
#include "recording/Readers.h"
#include "recording/Recording.h"
#include "recording/RecordingLoad.h"
#include "recording/TarArchive.h"
#include "platform/Archive.h"
#include "platform/Trace.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

using Json = nlohmann::json;

// Metadata is a few kilobytes; anything near this is not metadata.
constexpr uint64_t MAX_META_BYTES = 16u << 20;

// Null for a non-object or an absent key, so lookups can be chained over any parsed JSON without
// the exceptions that at() would throw.
const Json* Member(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// A count field: absent is `absent`; present it must be a whole number from 0 up.
bool Count(const Json& object, const char* key, uint64_t absent, uint64_t& value, Refusals& refusals)
{
    const Json* field = Member(object, key);
    // Set before any check, so after a refusal the value still holds the default.
    value = absent;
    if (!field)
        return true;
    // Only unsigned integers as nlohmann parses them pass: -1 and 2.0 are both refused.
    if (!field->is_number_unsigned()) {
        refusals.Refuse(Refusal::SigmfBadCount, "Rejected as %s is not a whole number from 0 up\n", key);
        return false;
    }
    value = field->get<uint64_t>();
    return true;
}

// What the metadata says about the dataset, once it passed its checks.
struct SigmfMeta {
    // Coding, channels, rate and centre from the metadata; offset and bytes are set by CheckSizes.
    IqDescription iq;
    std::string datatype;
    uint64_t headerBytes = 0;  // before the samples (non-conforming datasets)
    uint64_t trailingBytes = 0;
    uint64_t samplesDescribed = 0; // the furthest sample a capture or annotation names
};

// A recording described without its samples.
bool MetadataOnly(const Json& root)
{
    // Only a JSON boolean true counts; "true" or 1 does not.
    const Json* global = Member(root, "global");
    const Json* only = global ? Member(*global, "core:metadata_only") : nullptr;
    return only && only->is_boolean() && only->get<bool>();
}

int64_t ClampToFrames(uint64_t samples)
{
    // Saturates at the largest int64_t, so a huge count from the metadata does not turn negative
    // in CutOff.
    return static_cast<int64_t>(std::min<uint64_t>(samples, std::numeric_limits<int64_t>::max()));
}

bool RefuseMetadataOnly(Refusals& refusals)
{
    // Returns false so a bool function can return it directly.
    refusals.Refuse(Refusal::SigmfMetadataOnly, "Rejected as the SigMF recording holds no samples (core:metadata_only)\n");
    return false;
}

// `given` is what the caller knows beyond the metadata: the rate, where it is missing.
bool ReadGlobal(const Json& global, const RawIqSettings& given, SigmfMeta& meta, Refusals& refusals)
{
    const Json* datatype = Member(global, "core:datatype");
    if (!datatype || !datatype->is_string()) {
        refusals.Refuse(Refusal::SigmfNoDatatype, "Rejected as core:datatype is missing\n");
        return false;
    }
    meta.datatype = datatype->get<std::string>();
    Trace("core:datatype = %s\n", meta.datatype.c_str());
    const Json* rate = Member(global, "core:sample_rate");
    // JSON numbers past the double range read as infinite; they are no rate either.
    double sampleRate = rate && rate->is_number() && std::isfinite(rate->get<double>()) ? rate->get<double>() : 0.0;
    if (rate)
        Trace("core:sample_rate = %.10g\n", sampleRate);
    else if (given.sampleRate > 0.0)
        Trace("core:sample_rate is missing; %.10g as given\n", sampleRate = given.sampleRate);
    else
        Trace("core:sample_rate is missing\n");
    uint64_t channels = 1;
    // Short-circuits, so core:trailing_bytes is not looked at after core:num_channels was refused.
    if (!Count(global, "core:num_channels", 1, channels, refusals) || !Count(global, "core:trailing_bytes", 0, meta.trailingBytes, refusals))
        return false;
    Trace("core:num_channels = %llu\n", static_cast<unsigned long long>(channels));

    // Here meta.iq.channels is what the datatype implies; core:num_channels adjusts it next.
    if (!ParseIqDatatype(meta.datatype, meta.iq.coding, meta.iq.channels)) {
        refusals.Refuse(Refusal::SigmfDatatypeUnsupported, "Rejected as SigMF datatype %s is not read (cf32, ci32, ci16, cu16, ci8, cu8 and their real forms, _le or "
              "_be)\n",
              meta.datatype.c_str());
        return false;
    }
    // Two real channels interleave exactly as a stereo .wav's do, and are read as one is.
    if (channels == 2 && meta.iq.channels == 1) {
        meta.iq.channels = 2;
        Trace("The two real channels are read as a stereo pair, as those of a stereo .wav are\n");
    } else if (channels != 1) {
        refusals.Refuse(Refusal::SigmfChannels, "Rejected as the SigMF recording has %llu channels (one, or two real ones, is read)\n",
                        static_cast<unsigned long long>(channels));
        return false;
    }
    // Refuses only when the key is absent and no rate was given; present but bad values fall to
    // the next check.
    if (!rate && !(sampleRate > 0.0)) {
        refusals.Refuse(Refusal::SigmfRateMissing, "Rejected as core:sample_rate is missing\n");
        return false;
    }
    // The largest rate is far beyond any receiver; it keeps every later product finite.
    if (!(sampleRate > 0.0 && sampleRate < 1e12)) {
        refusals.Refuse(Refusal::SigmfNoRate, "Rejected as core:sample_rate is missing or not a positive number\n");
        return false;
    }
    meta.iq.sampleRate = sampleRate;
    return true;
}

// Captures and annotations: the centre frequency, the header bytes and how far they reach.
bool ReadSegments(const Json& root, SigmfMeta& meta, Refusals& refusals)
{
    const Json* captures = Member(root, "captures");
    const Json* annotations = Member(root, "annotations");
    double centre = 0.0;
    // Only the first capture gives the centre and the header bytes; an unusable frequency leaves
    // the centre at 0 without a refusal.
    if (captures && captures->is_array() && !captures->empty()) {
        const Json& first = captures->front();
        const Json* frequency = Member(first, "core:frequency");
        if (frequency && frequency->is_number() && std::isfinite(frequency->get<double>()) &&
            std::fabs(frequency->get<double>()) < 1e15)
            centre = frequency->get<double>();
        if (!Count(first, "core:header_bytes", 0, meta.headerBytes, refusals))
            return false;
    }
    Trace("core:frequency = %.10g\n", centre);
    meta.iq.centre = centre;
    // samplesDescribed becomes the largest start plus count over every capture and annotation: a
    // capture at 0 with no count and an annotation at 1000 counting 500 give 1500.
    for (const Json* list : {captures, annotations}) {
        if (!list || !list->is_array())
            continue;
        for (const Json& segment : *list) {
            uint64_t start = 0, count = 0;
            if (!Count(segment, "core:sample_start", 0, start, refusals) || !Count(segment, "core:sample_count", 0, count, refusals))
                return false;
            // The count is capped at UINT64_MAX - start, so the sum saturates instead of wrapping
            // to a small number.
            meta.samplesDescribed = std::max(meta.samplesDescribed, start + std::min(count, UINT64_MAX - start));
        }
    }
    return true;
}

// `root` is the metadata as parsed (discarded when it is no JSON at all).
bool ReadMeta(const Json& root, const RawIqSettings& given, SigmfMeta& meta, Refusals& refusals)
{
    // Parsing without exceptions yields a discarded value for text that is no JSON.
    if (root.is_discarded() || !root.is_object()) {
        refusals.Refuse(Refusal::SigmfNotJson, "Rejected as the SigMF metadata is not a JSON object\n");
        return false;
    }
    const Json* global = Member(root, "global");
    if (!global || !global->is_object()) {
        refusals.Refuse(Refusal::SigmfNoGlobal, "Rejected as the SigMF metadata has no global object\n");
        return false;
    }
    // Checked before the global fields, so such metadata gets its own refusal rather than one
    // about a missing rate or datatype.
    if (MetadataOnly(root))
        return RefuseMetadataOnly(refusals);
    // Short-circuits: segments are read only after the global fields passed.
    return ReadGlobal(*global, given, meta, refusals) && ReadSegments(root, meta, refusals);
}

// The dataset's samples against what the metadata says of them. A dataset that holds fewer
// samples than its captures and annotations name is cut off, and is read only when the
// caller agrees to read the samples that are there.
bool CheckSizes(SigmfMeta& meta, uint64_t datasetBytes, const ReadOptions& options, Refusals& refusals)
{
    // Bytes per frame: ci16_le is 2 channels of 2 bytes, 4 bytes.
    const unsigned long long sampleBytes = static_cast<unsigned long long>(meta.iq.channels) * meta.iq.coding.Bytes();
    // Compared one at a time against what remains, so neither a subtraction underflows nor a sum
    // of header and trailing bytes overflows.
    if (meta.headerBytes > datasetBytes || meta.trailingBytes > datasetBytes - meta.headerBytes) {
        refusals.Refuse(Refusal::SigmfShortDataset, "Rejected as the dataset holds %llu bytes, fewer than its %llu header and %llu trailing bytes\n",
              static_cast<unsigned long long>(datasetBytes), static_cast<unsigned long long>(meta.headerBytes),
              static_cast<unsigned long long>(meta.trailingBytes));
        return false;
    }
    // A 1036-byte dataset with 12 header and 0 trailing bytes leaves 1024 bytes, 256 ci16_le
    // samples.
    const uint64_t sampleArea = datasetBytes - meta.headerBytes - meta.trailingBytes;
    if (sampleArea % sampleBytes) {
        refusals.Refuse(Refusal::SigmfPartialSample, "Rejected as the dataset's %llu bytes of samples are not a whole number of %llu-byte samples\n",
              static_cast<unsigned long long>(sampleArea), sampleBytes);
        return false;
    }
    const uint64_t samples = sampleArea / sampleBytes;
    // A cut-off dataset is read only when a callback exists, at least one sample is there and the
    // callback agrees; a dataset holding more than described is read as it is.
    if (meta.samplesDescribed > samples && options.recoverCutOff && samples > 0 &&
        options.recoverCutOff(CutOff{ClampToFrames(samples), ClampToFrames(meta.samplesDescribed)})) {
        Trace("Recovered %llu of the %llu samples the metadata describes\n", static_cast<unsigned long long>(samples),
              static_cast<unsigned long long>(meta.samplesDescribed));
    } else if (meta.samplesDescribed > samples) {
        refusals.Refuse(Refusal::SigmfDescribesMore, "Rejected as the metadata describes %llu samples but the dataset holds %llu (%llu bytes)\n",
              static_cast<unsigned long long>(meta.samplesDescribed), static_cast<unsigned long long>(samples),
              static_cast<unsigned long long>(sampleArea));
        return false;
    }
    // Added to the offset the caller set (0 for a file, the member's offset in a tar), so the
    // samples start after the header bytes.
    meta.iq.offset += meta.headerBytes;
    // Excludes the header and trailing bytes.
    meta.iq.bytes = sampleArea;
    return true;
}

// The whole of a small file or member as text; empty with a console line when too large.
std::optional<std::string> ReadText(Archive& archive, uint64_t bytes, Refusals& refusals)
{
    // Checked before allocating, so a huge length does not become a huge string.
    if (bytes > MAX_META_BYTES) {
        refusals.Refuse(Refusal::SigmfMetaTooLarge, "Rejected as the SigMF metadata is larger than %llu bytes\n", static_cast<unsigned long long>(MAX_META_BYTES));
        return std::nullopt;
    }
    std::string text(static_cast<size_t>(bytes), '\0');
    // A failed read records no refusal; callers tell it from the size refusal with Failed().
    if (!archive.Read(text.data(), text.size()))
        return std::nullopt;
    return text;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The metadata, parsed once, over the dataset `bytes` bytes long at `offset` of `data`.
ReadResult ReadDataset(const Json& root, Archive& data, uint64_t offset, uint64_t bytes, Recording& recording,
                       const ReadLimits& limits, Refusals& refusals)
{
    SigmfMeta meta;
    meta.iq.offset = offset;
    if (!ReadMeta(root, limits.options.raw, meta, refusals))
        return refusals.Result();
    Trace("SigMF dataset of %llu bytes\n", static_cast<unsigned long long>(bytes));
    if (!CheckSizes(meta, bytes, limits.options, refusals))
        return refusals.Result();
    // Decides only the wording of the console line.
    const bool complex = !meta.datatype.empty() && meta.datatype[0] == 'c';
    Trace("OK, SigMF %s %s samples\n", meta.datatype.c_str(),
          complex ? "I/Q" : meta.iq.channels == 2 ? "real stereo" : "real");
    return ReadIqRecording(data, meta.iq, recording, limits, refusals);
}

ReadResult FileEndedEarly(Refusals& refusals)
{
    refusals.FileEndedEarly();
    return refusals.Result();
}

ReadResult ReadTar(Archive& archive, const std::filesystem::path& path, Recording& recording, const ReadLimits& limits,
                   Refusals& refusals)
{
    const std::vector<TarMember> members = ListTar(archive);
    // The first member ending in .sigmf-meta is used; its data must share the whole name before
    // the extension, any folder included.
    const auto meta = std::find_if(members.begin(), members.end(),
                                   [](const TarMember& m) { return EndsWith(m.name, ".sigmf-meta"); });
    if (meta == members.end()) {
        refusals.Refuse(Refusal::SigmfArchiveNoMeta, "Rejected as the archive holds no .sigmf-meta file\n");
        return refusals.Result();
    }
    const std::string stem = meta->name.substr(0, meta->name.size() - std::string(".sigmf-meta").size());
    const auto data = std::find_if(members.begin(), members.end(),
                                   [&stem](const TarMember& m) { return m.name == stem + ".sigmf-data"; });
    Trace("SigMF archive member %s\n", meta->name.c_str());
    if (data == members.end()) {
        refusals.Refuse(Refusal::SigmfArchiveNoData, "Rejected as the archive holds no %s.sigmf-data\n", stem.c_str());
        return refusals.Result();
    }
    // Archives read forwards: a fresh one for the metadata and one for the samples.
    std::string error;
    std::unique_ptr<Archive> again = Archive::OpenForLoad(path, &error);
    // The `archive` passed in serves only ListTar; this fresh one is moved forward to the metadata
    // member.
    if (!again || !again->Skip(meta->offset))
        return FileEndedEarly(refusals);
    const std::optional<std::string> text = ReadText(*again, meta->size, refusals);
    if (!text)
        return again->Failed() ? FileEndedEarly(refusals) : refusals.Result();
    // A second fresh archive, so reading the metadata does not move the position the samples are
    // read from, whichever member comes first.
    std::unique_ptr<Archive> samples = Archive::OpenForLoad(path, &error);
    if (!samples)
        return FileEndedEarly(refusals);
    // The member's offset and size describe the dataset within the tar; ReadDataset starts its
    // offset from there.
    return ReadDataset(Json::parse(*text, nullptr, false), *samples, data->offset, data->size, recording, limits,
                       refusals);
}

} // namespace

ReadResult ReadSigmfDataset(const std::string& metaText, Archive& data, uint64_t offset, uint64_t bytes,
                            Recording& recording, const ReadLimits& limits)
{
    Refusals refusals;
    return ReadDataset(Json::parse(metaText, nullptr, false), data, offset, bytes, recording, limits, refusals);
}

ReadResult ReadSigmf(Archive& archive, const std::filesystem::path& path, Recording& recording, const ReadLimits& limits)
{
    Refusals refusals;
    recording.ClearChannels();
    recording.m_startTime.reset();
    // Lowercased, so .SIGMF and .Sigmf-Meta are taken as well.
    const std::string extension = LowerExtension(path.filename().string());
    Trace("SigMF recording %s\n", archive.FileName().c_str());
    if (extension == ".sigmf")
        return ReadTar(archive, path, recording, limits, refusals);

    std::filesystem::path metaPath = path;
    std::unique_ptr<Archive> metaArchive;
    // For .sigmf-meta the opened file is itself the metadata; only .sigmf-data needs its sibling
    // opened.
    Archive* metaSource = &archive;
    std::string error;
    if (extension == ".sigmf-data") {
        metaPath.replace_extension(".sigmf-meta");
        metaArchive = Archive::OpenForLoad(metaPath, &error);
        if (!metaArchive) {
            refusals.Refuse(Refusal::SigmfMetaCannotOpen, "Rejected as its metadata %s cannot be opened: %s\n",
                            metaPath.filename().c_str(), error.c_str());
            return refusals.Result();
        }
        metaSource = metaArchive.get();
    }
    // The whole metadata file is read, up to the MAX_META_BYTES limit.
    const std::optional<std::string> text = ReadText(*metaSource, metaSource->Length(), refusals);
    if (!text)
        return metaSource->Failed() ? FileEndedEarly(refusals) : refusals.Result();
    const Json root = Json::parse(*text, nullptr, false);

    // The dataset's name: core:dataset for a non-conforming one (its file name only, so
    // that metadata never points outside its folder), else the metadata's own stem.
    std::filesystem::path dataPath = metaPath;
    dataPath.replace_extension(".sigmf-data");
    if (!root.is_discarded())
        if (const Json* global = Member(root, "global"))
            if (const Json* dataset = Member(*global, "core:dataset"); dataset && dataset->is_string())
                dataPath = metaPath.parent_path() / std::filesystem::path(dataset->get<std::string>()).filename();
    // The opened file is the dataset itself, whatever core:dataset names.
    if (extension == ".sigmf-data")
        return ReadDataset(root, archive, 0, archive.Length(), recording, limits, refusals);
    // Such metadata has no dataset to look for.
    if (!root.is_discarded() && MetadataOnly(root)) {
        RefuseMetadataOnly(refusals);
        return refusals.Result();
    }
    // Opened only after the metadata parsed and was not metadata-only, so the dataset's absence is
    // reported only when samples are expected.
    std::unique_ptr<Archive> data = Archive::OpenForLoad(dataPath, &error);
    if (!data) {
        refusals.Refuse(Refusal::SigmfDatasetCannotOpen, "Rejected as its dataset %s cannot be opened: %s\n",
                        dataPath.filename().c_str(), error.c_str());
        return refusals.Result();
    }
    return ReadDataset(root, *data, 0, data->Length(), recording, limits, refusals);
}
