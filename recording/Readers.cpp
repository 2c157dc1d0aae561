/*
 * Sends each file to its reader by the lower-cased extension found in the one reader table, and
 * builds from that same table the refusal line, the Open dialog's filter and the help's list of
 * extensions. ReadRecording asks ReadFunctionFor, which falls back to the raw I/Q reader only when
 * the caller gave a raw sample type, and otherwise to RefuseName. After the .wav reader accepts a
 * file, a recorder's name fills the centre and start time its header left unset.
 */
#include "recording/Readers.h"

#include "recording/RawIq.h"
#include "recording/RecorderName.h"
#include "recording/Recording.h"
#include "recording/Sdriq.h"
#include "recording/SigmfReader.h"
#include "recording/WavFile.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cctype>

namespace {

// Lets ReadRawIq, which takes no path, sit in the table under the ReadFunction signature.
ReadResult ReadRaw(Archive& archive, const std::filesystem::path&, Recording& recording, const ReadLimits& limits)
{
    return ReadRawIq(archive, recording, limits);
}

// The same for ReadSdriq, which also takes no path.
ReadResult ReadSdriqFile(Archive& archive, const std::filesystem::path&, Recording& recording, const ReadLimits& limits)
{
    return ReadSdriq(archive, recording, limits);
}

// Names of no form: the line lists what is read, as a user who picked the wrong file
// needs to know.
ReadResult RefuseName(Archive& archive, const std::filesystem::path&, Recording&, const ReadLimits&)
{
    // Built from the table, for example "WAV, RF64 and BW64 .wav; SigMF .sigmf-meta, .sigmf,
    // .sigmf-data; ...": a space before a form's first extension, ", " before the others.
    std::string forms;
    for (const RecordingReader& reader : RecordingReaders()) {
        std::string extensions;
        for (const std::string& extension : reader.extensions)
            extensions += (extensions.empty() ? " " : ", ") + extension;
        forms += (forms.empty() ? "" : "; ") + reader.dialogName + extensions;
    }
    Refusals refusals;
    refusals.Refuse(Refusal::NotWavName,
                    "Invalid file extension. %s is of no form read (%s); raw I/Q samples under another name are read "
                    "with their sample type given (--format)\n",
                    archive.FileName().c_str(), forms.c_str());
    return refusals.Result();
}

} // namespace

ReadResult ReadWavRecording(Archive& archive, const std::filesystem::path&, Recording& recording,
                            const ReadLimits& limits)
{
    // What an earlier file said must not pass for this one's: the name fills what the
    // header leaves unsaid.
    if (HasExtension(archive.FileName(), ".wav")) {
        // Only for .wav names; for any other name the centre and start time already in the
        // recording are kept.
        recording.m_centreFrequency = 0.0;
        recording.m_startTime.reset();
    }
    const ReadResult result = WavReader(recording, archive, limits).Load();
    if (result.Accepted())
        TakeFromName(recording, archive.FileName());
    return result;
}

const std::vector<RecordingReader>& RecordingReaders()
{
    // Built once, on the first call. Order matters: ReaderFor returns the first entry with the
    // extension, and the dialog and help list forms in this order. The number after the extensions
    // is `helped`, so the help names .wav, .sigmf-meta, .sigmf, .sdriq and the raw forms' first
    // six, ending at .bin.
    static const std::vector<RecordingReader> readers = {
        {RecordingForm::Wav, "WAV, RF64 and BW64", {".wav"}, 1, ReadWavRecording},
        // The dataset alone opens too; its metadata is found beside it.
        {RecordingForm::Sigmf, "SigMF", {".sigmf-meta", ".sigmf", ".sigmf-data"}, 2, ReadSigmf},
        {RecordingForm::Sdriq, "SDRangel", {".sdriq"}, 1, ReadSdriqFile},
        // .bin is what rtl_sdr writes; .complex* are Universal Radio Hacker's.
        {RecordingForm::RawIq,
         "Raw I/Q",
         {".cf32", ".cs16", ".cs8", ".cu8", ".raw", ".bin", ".complex", ".complex16s", ".complex16u", ".complex32s",
          ".complex32u"},
         6,
         ReadRaw},
    };
    return readers;
}

std::string LowerExtension(const std::string& fileName)
{
    // The last dot, so "a.sigmf-meta" gives ".sigmf-meta", "Rec.WAV" gives ".wav" and "name."
    // gives ".".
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
    // Only the file name is looked at, so a dot in a folder's name is never taken for an
    // extension.
    const std::string extension = LowerExtension(path.filename().string());
    for (const RecordingReader& reader : RecordingReaders())
        if (std::find(reader.extensions.begin(), reader.extensions.end(), extension) != reader.extensions.end())
            return &reader;
    return nullptr;
}

const RecordingReader* ReaderFor(const std::filesystem::path& path, const RawIqSettings& given)
{
    const RecordingReader* reader = ReaderFor(path);
    // A known extension keeps its reader whatever format was given; an unknown one without a given
    // format gets null.
    if (reader || given.format.empty())
        return reader;
    for (const RecordingReader& raw : RecordingReaders())
        if (raw.form == RecordingForm::RawIq)
            return &raw;
    return nullptr;
}

ReadFunction ReadFunctionFor(const std::filesystem::path& path, const RawIqSettings& given)
{
    const RecordingReader* reader = ReaderFor(path, given);
    // RefuseName is the fallback, so every path yields a callable function.
    return reader ? reader->read : RefuseName;
}

ReadResult ReadRecording(Archive& archive, const std::filesystem::path& path, Recording& recording,
                         const ReadLimits& limits)
{
    // The raw settings in the read options decide whether an unknown extension is read as raw I/Q
    // or refused.
    return ReadFunctionFor(path, limits.options.raw)(archive, path, recording, limits);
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
    // For example "Recordings (*.wav *.sigmf-meta ...);;WAV, RF64 and BW64 (*.wav);;...;;All files
    // (*)": the first entry covers every extension, then one entry per form.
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
