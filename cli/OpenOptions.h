// The options of read and analyze that say how to open the recording: --recover for a
// cut-off one, and --format, --rate and --iq-centre for raw I/Q files whose names say
// nothing.
#pragma once

#include "recording/RecordingLoad.h"

namespace CLI {
class App;
}

// Adds the options, which fill `options`; the options must outlive the parse.
void AddOpenOptions(CLI::App& command, ReadOptions& options);
