/*
 * Turns a reader's refusal into words for the user. PlainRefusal gives a fixed explanation for the
 * refusals that have one. For the others it hands back the reader's traced line with its line ends
 * cut. For a file whose name no reader takes, it lists the forms that are read. That list is built
 * from the readers' table through ReadForms and Listed, so the message follows whatever readers
 * the table holds.
 */
#include "recording/RefusalText.h"

#include "recording/Readers.h"

namespace {

// "a, b and c"
std::string Listed(const std::vector<std::string>& items)
{
    // Joins with commas and puts "and" before the last item: {"a", "b", "c"} gives "a, b and c",
    // one item stands alone, and no items give an empty string.
    std::string text;
    for (size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text;
}

// What the program reads, from the table of readers.
std::string ReadForms()
{
    std::vector<std::string> forms;
    // Forms come in the order of the readers' table, and each reader's extensions are joined by
    // plain commas.
    for (const RecordingReader& reader : RecordingReaders()) {
        std::string extensions;
        for (const std::string& extension : reader.extensions)
            extensions += (extensions.empty() ? "" : ", ") + extension;
        // Each form has its own wording; only the .wav wording says that names are matched in any
        // case.
        switch (reader.form) {
        case RecordingForm::Wav:
            forms.push_back(".wav files (names ending in " + extensions + ", in any case)");
            break;
        case RecordingForm::Sigmf:
            forms.push_back("SigMF recordings (" + extensions + ")");
            break;
        case RecordingForm::Sdriq:
            forms.push_back("SDRangel recordings (" + extensions + ")");
            break;
        case RecordingForm::RawIq:
            forms.push_back("raw I/Q files (" + extensions + ")");
            break;
        }
    }
    return "Only recordings are read: " + Listed(forms) + ".";
}

} // namespace

std::string PlainRefusal(Refusal refusal, std::string_view readerLine)
{
    // Trailing line ends are dropped from the view alone, so a line passed straight from the trace
    // matches one taken from Result.
    while (!readerLine.empty() && readerLine.back() == '\n')
        readerLine.remove_suffix(1);
    // The switch has no default: every Refusal value is named once, either with its own text or in
    // the group that falls back to the reader's line.
    switch (refusal) {
    case Refusal::NotWavName:
        // A name no reader takes is answered with the forms listed in the readers' table.
        return ReadForms();
    case Refusal::TooShortForWav:
        return "The file is too short to be a .wav recording: a .wav file holds at least the 44 bytes of its header.";
    case Refusal::NoChannels:
        return "The header says the recording has no channels.";
    case Refusal::NotRiff:
        return "The file does not begin as a RIFF file, so it is not a .wav recording.";
    case Refusal::NotWave:
        return "The file is a RIFF file but not a WAVE (.wav) recording.";
    case Refusal::LengthMismatch:
        return "The file's length differs from the length its header gives: it was cut short, or something was added "
               "after it was written.";
    case Refusal::NoDataChunk:
        return "No sample data was found: the header has no \"data\" chunk where the samples should begin.";
    case Refusal::DataShort:
        return "The file ends before all the samples its header announces.";
    case Refusal::TooManyChannels:
        return "The recording has more than two channels; only one real channel or two I/Q channels are read.";
    case Refusal::StorageMismatch:
        return "The header's bits per sample do not match the bytes each sample takes.";
    case Refusal::UnsupportedBits:
        return "Only 8-, 16-, 24- and 32-bit integer samples are read.";
    case Refusal::FloatNot32:
        return "Only 32-bit float samples are read.";
    case Refusal::Compressed:
        return "The samples are compressed or in the extensible format; only plain integer or float samples are read.";
    case Refusal::ZeroSampleRate:
        return "The header gives a sample rate of 0.";
    case Refusal::NoMemory:
        return "There is not enough memory for the samples; a smaller \"Max file length\" reads less.";
    // These fall back to the reader's line; for None, that is the empty line of an accepted read.
    case Refusal::None:
    case Refusal::FileEndedEarly:
    case Refusal::Ds64TooShort:
    case Refusal::Ds64NoFmt:
    case Refusal::CutOffNoFrame:
    case Refusal::NoWholeSample:
    case Refusal::RawTypeUnknown:
    case Refusal::RawTypeUnsupported:
    case Refusal::RawRateUnknown:
    case Refusal::SigmfNotJson:
    case Refusal::SigmfNoGlobal:
    case Refusal::SigmfNoDatatype:
    case Refusal::SigmfBadCount:
    case Refusal::SigmfChannels:
    case Refusal::SigmfDatatypeUnsupported:
    case Refusal::SigmfNoRate:
    case Refusal::SigmfMetaTooLarge:
    case Refusal::SigmfShortDataset:
    case Refusal::SigmfPartialSample:
    case Refusal::SigmfDescribesMore:
    case Refusal::SigmfArchiveNoMeta:
    case Refusal::SigmfArchiveNoData:
    case Refusal::SigmfMetaCannotOpen:
    case Refusal::SigmfDatasetCannotOpen:
    case Refusal::SdriqTooShort:
    case Refusal::SdriqSampleSize:
    case Refusal::SigmfMetadataOnly:
    case Refusal::StartBeyondEnd:
        break;
    case Refusal::SdriqBadCrc:
        return "The header of the SDRangel recording is damaged: its checksum does not match it.";
    case Refusal::SigmfRateMissing:
        return "The SigMF metadata does not give the sample rate (core:sample_rate).";
    }
    // These lines say it in plain words already.
    return std::string(readerLine);
}
