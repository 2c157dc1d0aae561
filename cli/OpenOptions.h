// The options of read and analyze that say how to open the recording: --recover for a
// cut-off one, and --format, --rate and --iq-centre for raw I/Q files whose names say
// nothing; --start and --length for the stretch analysed.
#pragma once

#include "recording/RecordingLoad.h"

namespace CLI {
class App;
}

// Adds the options, which fill `options`; the options must outlive the parse. They include
// the range's.
void AddOpenOptions(CLI::App& command, ReadOptions& options);

// --start and --length: the stretch of the recording analysed, in seconds.
void AddRangeOptions(CLI::App& command, AnalysedRange& range);
