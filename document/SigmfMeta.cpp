/*
 * Writes a .sigmf-meta file beside a recording, built from the document's analysis. It refuses a
 * recording read by the SigMF reader, and one whose stored samples have no SigMF datatype.
 * Otherwise it fills a SigmfDescription from the stored sample layout, the start time and
 * Results(). It then turns that into text and stores it through an archive that must be committed.
 */
#include "document/SigmfMeta.h"

#include "document/QuorvaneDoc.h"
#include "platform/Archive.h"
#include "recording/Readers.h"
#include "recording/SigmfWriter.h"

std::filesystem::path SigmfMetaPathOf(const std::filesystem::path& recording)
{
    // replace_extension swaps only the last extension: "a/b.wav" gives "a/b.sigmf-meta", and a
    // name without an extension has it appended.
    std::filesystem::path meta = recording;
    return meta.replace_extension(".sigmf-meta");
}

bool WriteSigmfMeta(const CQuorvaneDoc& doc, const std::filesystem::path& recording, const std::string& writer,
                    std::string* error)
{
    // When ReaderFor finds no reader, the file is treated as not being SigMF.
    const RecordingReader* reader = ReaderFor(recording);
    if (reader && reader->form == RecordingForm::Sigmf) {
        *error = "a SigMF recording keeps the metadata it came with";
        return false;
    }
    const StoredSamples& stored = doc.GetRecording().m_stored;
    if (doc.GetRecording().m_channelCount == 0 || stored.sigmfDatatype.empty()) {
        *error = "SigMF has no datatype for the samples of " + recording.filename().string();
        return false;
    }
    const AnalysisResults results = doc.Results();
    SigmfDescription description;
    description.datatype = stored.sigmfDatatype;
    description.sampleRate = results.m_sampleRate;
    description.centre = results.m_centreFrequency;
    // SigMF times are UTC; a recorder's clock of unknown zone is no such time.
    if (const std::optional<StartTime>& start = doc.GetRecording().m_startTime; start && start->utc)
        description.datetime = IsoText(*start);
    // The offset of the stored samples becomes the header byte count, so readers of the metadata
    // skip what comes before the samples.
    description.headerBytes = stored.offset;
    // Only the file name is written, since the metadata lies in the recording's own folder.
    description.dataset = recording.filename().string();
    description.writer = writer;
    description.frames = results.m_frames;
    description.lowerEdge = results.m_xdslLowerEdge;
    description.upperEdge = results.m_xdslUpperEdge;
    // A share that is no measurement (above 100 %, or from too short a fold) is not written.
    const SymbolResults& symbols = results.m_symbols;
    if (!symbols.m_shareNotMeasurable) {
        description.sharePercent = symbols.m_sharePercent;
        description.ratioDb = symbols.m_ratioDb;
        description.shareUncertainty = symbols.m_shareUncertaintyPercent;
    }
    description.xdslFound = symbols.m_xdslDetected;
    description.detectionLimit = symbols.m_shareDetectionLimitPercent;
    // The ppm fields are filled only when Results() holds a rate error.
    if (const std::optional<RateError>& rate = results.m_rateError) {
        description.ppm = rate->m_ppm;
        description.ppmUncertainty = rate->m_uncertainty;
        description.ppmSource = RateErrorSourceName(rate->m_source);
    }
    const std::string text = SigmfMetaText(description);
    const std::filesystem::path path = SigmfMetaPathOf(recording);
    std::unique_ptr<Archive> archive = Archive::OpenForStore(path, error);
    if (!archive)
        return false;
    archive->Write(text.data(), text.size());
    // The return value is Commit's, and Commit gives its reason through error.
    return archive->Commit(error);
}
