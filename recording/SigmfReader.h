// SigMF recordings (https://sigmf.org): a .sigmf-meta JSON file with its .sigmf-data
// dataset beside it (or the non-conforming dataset its core:dataset names), or both in a
// .sigmf tar archive. One channel of complex or real samples of the datatypes SampleCoding
// knows; the rate from global core:sample_rate, the centre from the first capture's
// core:frequency.
#pragma once

#include "recording/RecordingLoad.h"

#include <cstdint>
#include <filesystem>
#include <string>

class Archive;
struct Recording;

// Reads the recording the user opened as `archive` at `path` (.sigmf-meta, .sigmf-data or
// .sigmf, in any case), the reason on the console when it refuses.
ReadResult ReadSigmf(Archive& archive, const std::filesystem::path& path, Recording& recording,
                     const ReadLimits& limits);

// The metadata `metaText` over the dataset `bytes` bytes long at `offset` of `data`
// (positioned before it). The part of ReadSigmf that needs no file system, for fuzzing.
ReadResult ReadSigmfDataset(const std::string& metaText, Archive& data, uint64_t offset, uint64_t bytes,
                            Recording& recording, const ReadLimits& limits);
