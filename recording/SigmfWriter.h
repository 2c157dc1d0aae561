// SigMF metadata for a recording whose samples stay where they are: the file itself is the
// (non-conforming) dataset, and one annotation covers the frames that were analysed. Our own
// fields are in the "quorvane" namespace.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct SigmfDescription {
    std::string datatype;           // of the stored samples, "ci16_le"
    double sampleRate = 0.0;        // Hz
    double centre = 0.0;            // Hz; 0 when unknown, and then not written
    std::string datetime;           // the start, "2017-01-25T09:52:38Z"; empty when not known in UTC
    uint64_t headerBytes = 0;       // before the first sample
    std::string dataset;            // the recording's file name
    std::string writer;             // the program and command that wrote it
    int32_t frames = 0;             // analysed, from the first
    // The annotation's edges (both or neither), Hz: the outer edges of the xDSL the analysis
    // found, else the part of the VDSL2 band the recording covers.
    std::optional<double> lowerEdge;
    std::optional<double> upperEdge;
    // What was measured; a figure not measured (or not finite) is left out.
    std::optional<double> sharePercent; // quorvane:xdsl_share_percent
    std::optional<double> ratioDb;      // quorvane:xdsl_ratio_db
    std::optional<double> ppm;          // quorvane:rate_error_ppm, the headline rate error
    std::optional<double> ppmUncertainty; // quorvane:rate_error_uncertainty_ppm
    std::string ppmSource;              // quorvane:rate_error_source: "refined", "sweep" or "picked"
    std::optional<double> shareUncertainty; // quorvane:xdsl_share_uncertainty_percent
    // False when the analysis found no xDSL: no annotation then calls the recording "xDSL";
    // the global object says so (quorvane:xdsl_detected) with the share it could have shown
    // (quorvane:xdsl_share_detection_limit_percent, when known).
    bool xdslFound = true;
    std::optional<double> detectionLimit;
};

// The metadata as the text of a .sigmf-meta file.
std::string SigmfMetaText(const SigmfDescription& description);
