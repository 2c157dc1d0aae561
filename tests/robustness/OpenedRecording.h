// Opens a file as File > Open does, with the application's shared state in place, and
// keeps what the robustness tests look at: the outcome, the console and the document.
#pragma once

#include "DocumentChecks.h"

#include "document/DocumentFile.h"
#include "document/QuorvaneDoc.h"
#include "document/Workspace.h"

#include <filesystem>
#include <memory>
#include <string>

struct OpenedRecording {
    // maxLength: "Max file length Msamples" of the application's defaults.
    explicit OpenedRecording(const std::filesystem::path& path, double maxLength = 3.0)
    {
        application.m_analysisDefaults.m_maxFileLength = maxLength;
        ConsoleWatch console({"ChunkID = ", "Subchunk1ID = ", "Subchunk2ID = ", "Dump of unknown "});
        result = OpenRecording(*doc, path, ReadOptions(), application);
        PaintGraphs(*doc, 640, 400);
        text = console.Text();
        notFinite = console.Offending().empty() ? NotFiniteInDocument(*doc) : "console: " + console.Offending();
    }

    int Frames() const { return doc->GetRecording().m_channelCount > 0 ? doc->GetRecording().m_channels[0]->m_count : -1; }

    Workspace application;
    std::unique_ptr<CQuorvaneDoc> doc = std::make_unique<CQuorvaneDoc>();
    OpenResult result;
    std::string text;      // the console
    std::string notFinite; // empty when no graph, result or console line shows a value that is not finite
};
