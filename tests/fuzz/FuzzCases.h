// What each fuzz target does with one input, callable from the fuzzer and from the
// regression test that replays the committed corpus: each returns an empty text when the
// input was handled soundly, else what went wrong. Crashes and sanitizer reports are the
// sanitizers' business; these checks add what the program must never show (a value that is
// not finite in a graph, a result or a console line, a document in a state it cannot be in).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The .wav reader alone on any bytes, as File > Open reads them and as a caller that
// recovers cut-off recordings does; what it accepts is saved and read back.
std::string RunWavCase(const uint8_t* data, size_t size);

// SigMF metadata and its dataset: the input's text up to its first NUL byte is the
// .sigmf-meta, the bytes after it the dataset (a .sigmf tar archive when the text is empty).
std::string RunSigmfCase(const uint8_t* data, size_t size);

// A raw I/Q file: the first byte picks the extension and whether a sample type, rate and
// centre are given (from the next bytes); the rest is the file.
std::string RunRawCase(const uint8_t* data, size_t size);

// An SDRangel .sdriq file: the first byte says whether the header's CRC is made right (odd)
// or left as the input has it; the rest is the file.
std::string RunSdriqCase(const uint8_t* data, size_t size);

// The same inputs through a whole File > Open (reader, calibration look-up with no folder,
// analysis) into a document, whose graphs and results must all be finite. Too slow for a
// fuzz target of its own; the corpus replay runs them.
std::string AnalyseWavCase(const uint8_t* data, size_t size);
std::string AnalyseSigmfCase(const uint8_t* data, size_t size);
std::string AnalyseRawCase(const uint8_t* data, size_t size);
std::string AnalyseSdriqCase(const uint8_t* data, size_t size);

// A calibration curve file (.csv or .vew, which share their reader) of any text: load,
// interpolate and edit.
std::string RunCsvCase(const uint8_t* data, size_t size);

// The whole analysis on a small recording with analysis and view values from the input
// (see PipelineCase), then the rebuilds that clicks and the view dialog cause, and painting:
// the analysis's own fuzz target. Inputs longer than PIPELINE_MAX_INPUT bytes are passed
// over, so that every execution stays short.
constexpr size_t PIPELINE_MAX_INPUT = 16628;
std::string RunPipelineCase(const uint8_t* data, size_t size);
