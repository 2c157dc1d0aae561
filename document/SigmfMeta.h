// The analysis written back as SigMF metadata beside the recording, with the recording
// itself as its (non-conforming) dataset. Fields of our own are in the
// "quorvane" namespace: quorvane:xdsl_share_percent, quorvane:xdsl_ratio_db and
// quorvane:rate_error_ppm on the annotation of the analysed range.
#pragma once

#include <filesystem>
#include <string>

class CQuorvaneDoc;

// Where the metadata of `recording` goes: its folder and stem, ".sigmf-meta".
std::filesystem::path SigmfMetaPathOf(const std::filesystem::path& recording);

// Writes the metadata, naming `writer` (the program and command) as its recorder; false
// with a reason when nothing was written. Never writes the recording itself, nor metadata
// a SigMF recording came with.
bool WriteSigmfMeta(const CQuorvaneDoc& doc, const std::filesystem::path& recording, const std::string& writer,
                    std::string* error);
