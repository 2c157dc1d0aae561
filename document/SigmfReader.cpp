/*
 * Reads a SigMF recording into a document, given as a .sigmf tar archive, a .sigmf-meta file or a
 * .sigmf-data file. Each path obtains the metadata text and an archive holding the dataset.
 * LoadSigmfDataset then parses the JSON, checks the dataset's size against it and hands the I/Q
 * description to LoadIqRecording. The JSON gives the global datatype, rate and channel count, the
 * first capture's centre and header bytes, and the furthest sample any segment names. A refusal
 * traces its line through RefuseRead and returns true. False marks a failed read, a failed reopen
 * in the tar path, or LoadIqRecording's own result.
 */
#include "document/SigmfReader.h"

#include "document/IqRecording.h"
#include "document/QuorvaneDoc.h"
#include "document/RecordingLoad.h"
#include "document/TarArchive.h"
#include "platform/Archive.h"
#include "platform/Trace.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace {

using Json = nlohmann::json;

// Metadata is a few kilobytes; anything near this is not metadata.
constexpr uint64_t MAX_META_BYTES = 16u << 20;

const Json* Member(const Json& object, const char* key)
{
    // A field looked up in a value that is not an object reads as absent.
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// A count field: absent is `absent`; present it must be a whole number from 0 up.
bool Count(const Json& object, const char* key, uint64_t absent, uint64_t& value)
{
    const Json* field = Member(object, key);
    // value is set to the default first, so it holds `absent` whenever the field is missing.
    value = absent;
    if (!field)
        return true;
    // is_number_unsigned is false for negative integers and for any floating value, even 3.0, so
    // such counts are refused.
    if (!field->is_number_unsigned()) {
        RefuseRead("Rejected as %s is not a whole number from 0 up\n", key);
        return false;
    }
    value = field->get<uint64_t>();
    return true;
}

// What the metadata says about the dataset, once it passed its checks.
struct SigmfMeta {
    IqDescription iq;
    std::string datatype;
    uint64_t headerBytes = 0;  // before the samples (non-conforming datasets)
    uint64_t trailingBytes = 0;
    uint64_t samplesDescribed = 0; // the furthest sample a capture or annotation names
};

bool ReadGlobal(const Json& global, SigmfMeta& meta)
{
    const Json* datatype = Member(global, "core:datatype");
    if (!datatype || !datatype->is_string()) {
        RefuseRead("Rejected as core:datatype is missing\n");
        return false;
    }
    meta.datatype = datatype->get<std::string>();
    Trace("core:datatype = %s\n", meta.datatype.c_str());
    // A missing, non-numeric or infinite rate becomes 0.0, which the range check below refuses.
    const Json* rate = Member(global, "core:sample_rate");
    // JSON numbers past the double range read as infinite; they are no rate either.
    const double sampleRate = rate && rate->is_number() && std::isfinite(rate->get<double>()) ? rate->get<double>() : 0.0;
    Trace("core:sample_rate = %.10g\n", sampleRate);
    uint64_t channels = 1;
    // num_channels defaults to 1 and trailing_bytes to 0 when absent; a present value that is not
    // a whole number refuses the file.
    if (!Count(global, "core:num_channels", 1, channels) || !Count(global, "core:trailing_bytes", 0, meta.trailingBytes))
        return false;
    Trace("core:num_channels = %llu\n", static_cast<unsigned long long>(channels));

    // Only one SigMF channel is read; whether its samples are I/Q pairs comes from the datatype,
    // not from this count.
    if (channels != 1) {
        RefuseRead("Rejected as the SigMF recording has %llu channels (one is read)\n", static_cast<unsigned long long>(channels));
        return false;
    }
    if (!ParseIqDatatype(meta.datatype, meta.iq.coding, meta.iq.channels)) {
        RefuseRead("Rejected as SigMF datatype %s is not read (cf32, ci32, ci16, cu16, ci8, cu8 and their real forms, _le or "
              "_be)\n",
              meta.datatype.c_str());
        return false;
    }
    // The largest rate is far beyond any receiver; it keeps every later product finite.
    if (!(sampleRate > 0.0 && sampleRate < 1e12)) {
        RefuseRead("Rejected as core:sample_rate is missing or not a positive number\n");
        return false;
    }
    meta.iq.sampleRate = sampleRate;
    return true;
}

// Captures and annotations: the centre frequency, the header bytes and how far they reach.
bool ReadSegments(const Json& root, SigmfMeta& meta)
{
    const Json* captures = Member(root, "captures");
    const Json* annotations = Member(root, "annotations");
    double centre = 0.0;
    // Only the first capture supplies the centre and the header bytes; a frequency that is not
    // finite, or whose magnitude is 1e15 or more, leaves the centre at 0.
    if (captures && captures->is_array() && !captures->empty()) {
        const Json& first = captures->front();
        const Json* frequency = Member(first, "core:frequency");
        if (frequency && frequency->is_number() && std::isfinite(frequency->get<double>()) &&
            std::fabs(frequency->get<double>()) < 1e15)
            centre = frequency->get<double>();
        if (!Count(first, "core:header_bytes", 0, meta.headerBytes))
            return false;
    }
    Trace("core:frequency = %.10g\n", centre);
    meta.iq.centre = centre;
    // Captures and annotations both widen samplesDescribed; a list that is absent or not an array
    // is skipped.
    for (const Json* list : {captures, annotations}) {
        if (!list || !list->is_array())
            continue;
        for (const Json& segment : *list) {
            uint64_t start = 0, count = 0;
            if (!Count(segment, "core:sample_start", 0, start) || !Count(segment, "core:sample_count", 0, count))
                return false;
            // Clamping count to UINT64_MAX - start keeps the sum from wrapping. With start 10 and
            // count UINT64_MAX the sum is UINT64_MAX, not 9, and the size check then refuses it.
            meta.samplesDescribed = std::max(meta.samplesDescribed, start + std::min(count, UINT64_MAX - start));
        }
    }
    return true;
}

bool ParseMeta(const std::string& text, SigmfMeta& meta)
{
    // With exceptions turned off, malformed JSON comes back as a discarded value instead of
    // throwing.
    const Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        RefuseRead("Rejected as the SigMF metadata is not a JSON object\n");
        return false;
    }
    const Json* global = Member(root, "global");
    if (!global || !global->is_object()) {
        RefuseRead("Rejected as the SigMF metadata has no global object\n");
        return false;
    }
    // The segments are read only once the global object has passed.
    return ReadGlobal(*global, meta) && ReadSegments(root, meta);
}

// The dataset's samples against what the metadata says of them.
bool CheckSizes(SigmfMeta& meta, uint64_t datasetBytes)
{
    // The size of one sample is the value count (2 for I/Q) times the bytes of one value.
    const unsigned long long sampleBytes = static_cast<unsigned long long>(meta.iq.channels) * meta.iq.coding.Bytes();
    // The checks compare by subtraction, so header plus trailing bytes are never added and cannot
    // overflow.
    if (meta.headerBytes > datasetBytes || meta.trailingBytes > datasetBytes - meta.headerBytes) {
        RefuseRead("Rejected as the dataset holds %llu bytes, fewer than its %llu header and %llu trailing bytes\n",
              static_cast<unsigned long long>(datasetBytes), static_cast<unsigned long long>(meta.headerBytes),
              static_cast<unsigned long long>(meta.trailingBytes));
        return false;
    }
    const uint64_t sampleArea = datasetBytes - meta.headerBytes - meta.trailingBytes;
    // With 8-byte samples, for example, a 1000-byte area holds 125 samples, while 1001 bytes are
    // refused.
    if (sampleArea % sampleBytes) {
        RefuseRead("Rejected as the dataset's %llu bytes of samples are not a whole number of %llu-byte samples\n",
              static_cast<unsigned long long>(sampleArea), sampleBytes);
        return false;
    }
    const uint64_t samples = sampleArea / sampleBytes;
    // Metadata naming samples beyond the dataset's end is refused; naming fewer is accepted.
    if (meta.samplesDescribed > samples) {
        RefuseRead("Rejected as the metadata describes %llu samples but the dataset holds %llu (%llu bytes)\n",
              static_cast<unsigned long long>(meta.samplesDescribed), static_cast<unsigned long long>(samples),
              static_cast<unsigned long long>(sampleArea));
        return false;
    }
    // offset already holds where the dataset begins in its archive (a tar member's offset, or 0),
    // so the header bytes are added to it.
    meta.iq.offset += meta.headerBytes;
    meta.iq.bytes = sampleArea;
    return true;
}

// The whole of a small file or member as text; empty with a console line when too large.
std::optional<std::string> ReadText(Archive& archive, uint64_t bytes)
{
    if (bytes > MAX_META_BYTES) {
        RefuseRead("Rejected as the SigMF metadata is larger than %llu bytes\n", static_cast<unsigned long long>(MAX_META_BYTES));
        return std::nullopt;
    }
    // The whole text is allocated before reading, which is why the size limit is checked first.
    std::string text(static_cast<size_t>(bytes), '\0');
    if (!archive.Read(text.data(), text.size()))
        return std::nullopt;
    return text;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool LoadTar(CQuorvaneDoc& doc, Archive& archive, const std::filesystem::path& path)
{
    // The first member whose name ends in .sigmf-meta is used, and its stem names the only data
    // member looked for.
    const std::vector<TarMember> members = ListTar(archive);
    const auto meta = std::find_if(members.begin(), members.end(),
                                   [](const TarMember& m) { return EndsWith(m.name, ".sigmf-meta"); });
    if (meta == members.end()) {
        RefuseRead("Rejected as the archive holds no .sigmf-meta file\n");
        // A refusal returns true: its traced line, not a failure, tells the caller why.
        return true;
    }
    const std::string stem = meta->name.substr(0, meta->name.size() - std::string(".sigmf-meta").size());
    const auto data = std::find_if(members.begin(), members.end(),
                                   [&stem](const TarMember& m) { return m.name == stem + ".sigmf-data"; });
    Trace("SigMF archive member %s\n", meta->name.c_str());
    if (data == members.end()) {
        RefuseRead("Rejected as the archive holds no %s.sigmf-data\n", stem.c_str());
        return true;
    }
    // Archives read forwards: a fresh one for the metadata and one for the samples.
    std::string error;
    // The new archive is skipped forward to the metadata member's offset; a failed open or skip is
    // a failure.
    std::unique_ptr<Archive> again = Archive::OpenForLoad(path, &error);
    if (!again || !again->Skip(meta->offset))
        return false;
    const std::optional<std::string> text = ReadText(*again, meta->size);
    // Oversize metadata is a refusal (true), while a failed read is a failure.
    if (!text)
        return !again->Failed();
    std::unique_ptr<Archive> samples = Archive::OpenForLoad(path, &error);
    if (!samples)
        return false;
    // The data member's offset marks where the dataset starts, and the tar file's own names label
    // the recording.
    return LoadSigmfDataset(doc, *text, *samples, data->offset, data->size, archive.FileName(), archive.FilePath());
}

} // namespace

bool LoadSigmfDataset(CQuorvaneDoc& doc, const std::string& metaText, Archive& data, uint64_t offset, uint64_t bytes,
                      const std::string& fileName, const std::string& filePath)
{
    SigmfMeta meta;
    meta.iq.offset = offset;
    // ParseMeta and CheckSizes have already traced their refusal lines, so both refusals return
    // true.
    if (!ParseMeta(metaText, meta))
        return true;
    Trace("SigMF dataset of %llu bytes\n", static_cast<unsigned long long>(bytes));
    if (!CheckSizes(meta, bytes))
        return true;
    Trace("OK, SigMF %s %s samples\n", meta.datatype.c_str(), meta.iq.channels == 2 ? "I/Q" : "real");
    return LoadIqRecording(doc, data, meta.iq, fileName, filePath);
}

bool LoadSigmf(CQuorvaneDoc& doc, Archive& archive, const std::filesystem::path& path)
{
    // The document is cleared before any path is taken, so a refused file leaves no earlier
    // recording in it.
    doc.ClearRecording();
    const std::string extension = path.extension().string();
    Trace("SigMF recording %s\n", archive.FileName().c_str());
    if (extension == ".sigmf")
        return LoadTar(doc, archive, path);

    std::filesystem::path metaPath = path;
    std::unique_ptr<Archive> metaArchive;
    Archive* metaSource = &archive;
    std::string error;
    // A .sigmf-data file takes its metadata from the sibling .sigmf-meta; for a .sigmf-meta file
    // the given archive is itself the metadata and metaPath stays its path.
    if (extension == ".sigmf-data") {
        metaPath.replace_extension(".sigmf-meta");
        metaArchive = Archive::OpenForLoad(metaPath, &error);
        if (!metaArchive) {
            RefuseRead("Rejected as its metadata %s cannot be opened: %s\n", metaPath.filename().c_str(), error.c_str());
            return true;
        }
        metaSource = metaArchive.get();
    }
    // The length is that of the whole metadata file, so oversize files are refused before anything
    // is allocated.
    const std::optional<std::string> text = ReadText(*metaSource, metaSource->Length());
    if (!text)
        return !metaSource->Failed();

    // The dataset's name: core:dataset for a non-conforming one (its file name only, so
    // that metadata never points outside its folder), else the metadata's own stem.
    std::filesystem::path dataPath = metaPath;
    dataPath.replace_extension(".sigmf-data");
    // The JSON is parsed here only for core:dataset; a malformed document falls through and is
    // refused by ParseMeta with its own line.
    if (const Json root = Json::parse(*text, nullptr, false); !root.is_discarded())
        if (const Json* global = Member(root, "global"))
            if (const Json* dataset = Member(*global, "core:dataset"); dataset && dataset->is_string())
                dataPath = metaPath.parent_path() / std::filesystem::path(dataset->get<std::string>()).filename();
    // A data file opened directly is read as the dataset, whatever core:dataset names.
    if (extension == ".sigmf-data")
        return LoadSigmfDataset(doc, *text, archive, 0, archive.Length(), archive.FileName(), archive.FilePath());
    // A dataset that cannot be opened is a refusal that carries the open error, not a failure.
    std::unique_ptr<Archive> data = Archive::OpenForLoad(dataPath, &error);
    if (!data) {
        RefuseRead("Rejected as its dataset %s cannot be opened: %s\n", dataPath.filename().c_str(), error.c_str());
        return true;
    }
    // The names passed are those of the file that was opened, here the metadata, not the
    // dataset's.
    return LoadSigmfDataset(doc, *text, *data, 0, data->Length(), archive.FileName(), archive.FilePath());
}
