// The .wav reader on any bytes: a whole File > Open (reader, calibration look-up with no
// folder, analysis), then a save of whatever was read into memory-less storage.
#include "document/QuorvaneDoc.h"
#include "document/SharedState.h"
#include "platform/Archive.h"
#include "platform/Trace.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool silenced = (SetTraceSink([](std::string_view) {}, false), true);
    (void)silenced;
    ApplicationState application;
    // Keep the recordings small so a run stays fast whatever the header claims.
    application.m_analysisDefaults.m_maxFileLength = 0.1;
    CQuorvaneDoc doc;
    std::unique_ptr<Archive> archive = Archive::FromMemory("fuzz.wav", std::vector<uint8_t>(data, data + size));
    if (!doc.Serialize(*archive))
        doc.ClearRecording();
    if (doc.m_channelCount > 0) {
        // Every accepted document holds two equal channels.
        if (doc.m_channelCount != 2 || doc.m_channels[0]->m_count != doc.m_channels[1]->m_count)
            __builtin_trap();
    }
    return 0;
}
