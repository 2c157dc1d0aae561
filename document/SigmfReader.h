// SigMF recordings (https://sigmf.org): a .sigmf-meta JSON file with its .sigmf-data
// dataset beside it (or the non-conforming dataset its core:dataset names), or both in a
// .sigmf tar archive. One channel of complex or real samples of the datatypes SampleCoding
// knows; the rate from global core:sample_rate, the centre from the first capture's
// core:frequency.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

class Archive;
class CQuorvaneDoc;

// Reads the recording the user opened as `archive` at `path` (.sigmf-meta, .sigmf-data or
// .sigmf). False when a file ended early; a refusal returns true with the document empty
// and the reason on the console.
bool LoadSigmf(CQuorvaneDoc& doc, Archive& archive, const std::filesystem::path& path);

// The metadata `metaText` over the dataset `bytes` bytes long at `offset` of `data`
// (positioned before it); `fileName` and `filePath` name what the user opened. The part of
// LoadSigmf that needs no file system, for fuzzing.
bool LoadSigmfDataset(CQuorvaneDoc& doc, const std::string& metaText, Archive& data, uint64_t offset, uint64_t bytes,
                      const std::string& fileName, const std::string& filePath);
