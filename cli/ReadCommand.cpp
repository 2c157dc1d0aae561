#include "cli/Commands.h"
#include "cli/OpenOptions.h"
#include "cli/Options.h"

#include "document/DocumentFile.h"
#include "document/QuorvaneDoc.h"
#include "recording/Readers.h"
#include "document/Workspace.h"

#include <CLI/CLI.hpp>

namespace {

class ReadCommand final : public Command {
public:
    explicit ReadCommand(CLI::App& cli)
        : Command(cli, "read",
                  "reads a recording as File > Open does and prints the reader's account;\n"
                  "--save writes the document back as a 16-bit .wav file",
                  {"FILE", "the recording (" + ReadableExtensionsText() + ")", 1,
                   "read needs a recording: quorvane-cli read FILE [--max-length MSAMPLES] [--save OUT.wav]",
                   "read takes one recording"})
    {
        const auto* maxLength = FindFieldByOption<CanalysisParams>(CanalysisParams::Fields(), "max-length");
        AddFieldOption(*m_command, maxLength->field, maxLength->value(m_analysisDefaults),
                       [this](const std::string& text) { m_maxLength = text; });
        AddTextOption(*m_command, "--save", "OUT.wav", "writes the recording as a 16-bit .wav file",
                      [this](const std::string& file) { m_saveTo = file; });
        AddOpenOptions(*m_command, m_open);
    }

private:
    int Run() override
    {
        Workspace workspace;
        if (!m_maxLength.empty()) {
            const auto* field = FindFieldByOption<CanalysisParams>(CanalysisParams::Fields(), "max-length");
            if (auto refusal =
                    StoreFieldText(field->field, field->value(workspace.m_analysisDefaults), m_maxLength))
                return Fail("--max-length: " + *refusal);
        }
        CQuorvaneDoc doc;
        if (const int code = OpenForCommand(doc, m_files[0], m_open, workspace); code != EXIT_DONE)
            return code;
        if (!m_saveTo.empty()) {
            const SaveResult saved = SaveRecording(doc, m_saveTo);
            if (!saved.written)
                return Fail(saved.message);
        }
        return EXIT_DONE;
    }

    CanalysisParams m_analysisDefaults; // shown as --max-length's default
    std::string m_maxLength;
    std::string m_saveTo;
    ReadOptions m_open;
};

} // namespace

std::unique_ptr<Command> AddReadCommand(CLI::App& cli)
{
    return std::make_unique<ReadCommand>(cli);
}
