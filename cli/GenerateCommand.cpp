/*
 * Runs the generate command. The simulation values given as options are applied to a fresh
 * parameter set, and a document generates a synthetic recording from them. The recording is then
 * saved to the one named output file. A failure to generate or to save ends with EXIT_ERROR and a
 * one-line reason.
 */
#include "cli/Commands.h"
#include "cli/OptionHost.h"

#include "document/DocumentFile.h"
#include "document/QuorvaneDoc.h"
#include "document/Workspace.h"

#include <CLI/CLI.hpp>

namespace {

class GenerateCommand final : public Command {
public:
    explicit GenerateCommand(CLI::App& cli)
        : Command(cli, "generate", "writes a synthetic recording from the simulation values",
                  {"OUT.wav", "the recording to write", 1,
                   "generate takes one output file: quorvane-cli generate OUT.wav [options]",
                   "generate takes one output file: quorvane-cli generate OUT.wav [options]"})
    {
        m_options.AddOptions(*m_command, {.gen = true});
    }

private:
    int Run() override
    {
        Workspace workspace;
        // Starts from the set's defaults, so only the options named on the line change values.
        CgenParams values;
        m_options.Apply(values);
        CQuorvaneDoc doc;
        if (!doc.GenerateRecording(values, workspace))
            return Fail("the recording could not be generated (the account above says why)");
        const SaveResult saved = SaveRecording(doc, m_files[0]);
        if (!saved.written)
            return Fail(saved.message);
        return EXIT_DONE;
    }

    OptionHost m_options;
};

} // namespace

std::unique_ptr<Command> AddGenerateCommand(CLI::App& cli)
{
    return std::make_unique<GenerateCommand>(cli);
}
