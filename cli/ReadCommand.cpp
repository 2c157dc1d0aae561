/*
 * Adds the "read" command, which opens one recording the way File > Open does and can write it
 * back as a .wav file. The constructor declares --max-length, --save, --allow-changes and the open
 * options. Their callbacks only keep what was given. Run then stores the kept --max-length in a
 * fresh workspace's analysis defaults and opens the file with that workspace and the open options.
 * It saves only after checking what saving would change.
 */
#include "cli/Commands.h"
#include "cli/OpenOptions.h"
#include "cli/Options.h"

#include "document/DocumentFile.h"
#include "document/QuorvaneDoc.h"
#include "document/SaveLoss.h"
#include "recording/Readers.h"
#include "document/Workspace.h"

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace {

class ReadCommand final : public Command {
public:
    explicit ReadCommand(CLI::App& cli)
        : Command(cli, "read",
                  "reads a recording as File > Open does and prints the reader's account;\n"
                  "--save writes the document back as a 16-bit .wav file, 16-bit samples as\n"
                  "they were stored",
                  {"FILE", "the recording (" + ReadableExtensionsText() + ")", 1,
                   "read needs a recording: quorvane-cli read FILE [--max-length MSAMPLES] [--save OUT.wav]",
                   "read takes one recording"})
    {
        // The field's entry supplies the help's range. m_analysisDefaults, a default-built
        // CanalysisParams that is only read for the help, supplies the default shown. The value
        // that counts is stored in Run.
        const auto* maxLength = FindFieldByOption<CanalysisParams>(CanalysisParams::Fields(), "max-length");
        // AddFieldOption's check has already passed the text. It is kept as text because the
        // workspace it is stored in exists only once Run starts.
        AddFieldOption(*m_command, maxLength->field, maxLength->value(m_analysisDefaults),
                       [this](const std::string& text) { m_maxLength = text; });
        AddTextOption(*m_command, "--save", "OUT.wav",
                      "writes the samples read as a 16-bit .wav file, as they were stored; one that would "
                      "change them (24/32-bit or float samples, a DC offset whose removal clamped samples, "
                      "a cut-off recording) is not written (exit code 2)",
                      [this](const std::string& file) { m_saveTo = file; });
        // Bound straight to the member, so the flag is false unless given.
        m_command->add_flag("--allow-changes", m_allowChanges,
                            "lets --save write samples that differ from the ones stored");
        AddOpenOptions(*m_command, m_open);
    }

private:
    // Returns EXIT_DONE on success, OpenForCommand's code when opening fails, EXIT_REFUSED when
    // saving would change samples without --allow-changes, and Fail's value otherwise.
    int Run() override
    {
        Workspace workspace;
        // Empty means --max-length was not given, so the workspace keeps its own default. A
        // refused value returns before any file is opened.
        if (!m_maxLength.empty()) {
            const auto* field = FindFieldByOption<CanalysisParams>(CanalysisParams::Fields(), "max-length");
            if (auto refusal =
                    StoreFieldText(field->field, field->value(workspace.m_analysisDefaults), m_maxLength))
                return Fail("--max-length: " + *refusal);
        }
        CQuorvaneDoc doc;
        // Opening uses the workspace just changed, so the length limit applies to the read.
        if (const int code = OpenForCommand(doc, m_files[0], m_open, workspace); code != EXIT_DONE)
            return code;
        if (!m_saveTo.empty()) {
            // No one is there to ask: a copy that is not exact is written only when asked for.
            if (const std::vector<std::string> changes = WhatSavingWouldChange(doc.GetRecording());
                !changes.empty() && !m_allowChanges) {
                std::string what;
                for (const std::string& change : changes)
                    what += (what.empty() ? "" : "; ") + change;
                // Fail's return value is dropped so that the exit code is EXIT_REFUSED, which sets
                // a refused save apart from other failures.
                Fail("--save: nothing was written, as the file would lose " + what +
                     "; --allow-changes writes it anyway");
                return EXIT_REFUSED;
            }
            // Reached only for an exact copy, or for one with --allow-changes.
            const SaveResult saved = SaveRecording(doc, m_saveTo);
            if (!saved.written)
                return Fail(saved.message);
        }
        return EXIT_DONE;
    }

    CanalysisParams m_analysisDefaults; // shown as --max-length's default
    // The raw --max-length text; it is empty when the option was not given.
    std::string m_maxLength;
    std::string m_saveTo;
    bool m_allowChanges = false;
    ReadOptions m_open;
};

} // namespace

// The option callbacks capture this and bind members, so the returned command must outlive the
// parse.
std::unique_ptr<Command> AddReadCommand(CLI::App& cli)
{
    return std::make_unique<ReadCommand>(cli);
}
