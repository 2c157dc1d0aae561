#include "recording/Readers.h"

#include "recording/RawIq.h"
#include "recording/SigmfReader.h"
#include "recording/WavFile.h"

#include <algorithm>
#include <cctype>

namespace {

ReadResult ReadRaw(Archive& archive, const std::filesystem::path&, Recording& recording, const ReadLimits& limits)
{
    return ReadRawIq(archive, recording, limits);
}

} // namespace

ReadResult ReadWavRecording(Archive& archive, const std::filesystem::path&, Recording& recording,
                            const ReadLimits& limits)
{
    return WavReader(recording, archive, limits).Load();
}

const std::vector<RecordingReader>& RecordingReaders()
{
    static const std::vector<RecordingReader> readers = {
        {RecordingForm::Wav, "WAV, RF64 and BW64", {".wav"}, 1, ReadWavRecording},
        // The dataset alone opens too; its metadata is found beside it.
        {RecordingForm::Sigmf, "SigMF", {".sigmf-meta", ".sigmf", ".sigmf-data"}, 2, ReadSigmf},
        {RecordingForm::RawIq, "Raw I/Q", {".cf32", ".cs16", ".cs8", ".cu8", ".raw"}, 5, ReadRaw},
    };
    return readers;
}

std::string LowerExtension(const std::string& fileName)
{
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos)
        return std::string();
    std::string extension = fileName.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

bool HasExtension(const std::string& fileName, std::string_view extension)
{
    return LowerExtension(fileName) == extension;
}

const RecordingReader* ReaderFor(const std::filesystem::path& path)
{
    const std::string extension = LowerExtension(path.filename().string());
    for (const RecordingReader& reader : RecordingReaders())
        if (std::find(reader.extensions.begin(), reader.extensions.end(), extension) != reader.extensions.end())
            return &reader;
    return nullptr;
}

ReadResult ReadRecording(Archive& archive, const std::filesystem::path& path, Recording& recording,
                         const ReadLimits& limits)
{
    const RecordingReader* reader = ReaderFor(path);
    return (reader ? reader->read : ReadWavRecording)(archive, path, recording, limits);
}

std::string OpenDialogFilter()
{
    std::string all;
    std::string each;
    for (const RecordingReader& reader : RecordingReaders()) {
        std::string patterns;
        for (const std::string& extension : reader.extensions)
            patterns += (patterns.empty() ? "*" : " *") + extension;
        all += (all.empty() ? "" : " ") + patterns;
        each += reader.dialogName + " (" + patterns + ");;";
    }
    return "Recordings (" + all + ");;" + each + "All files (*)";
}

std::string ReadableExtensionsText()
{
    std::string text;
    for (const RecordingReader& reader : RecordingReaders())
        for (size_t i = 0; i < reader.helped && i < reader.extensions.size(); ++i)
            text += (text.empty() ? "" : ", ") + reader.extensions[i];
    return text;
}
