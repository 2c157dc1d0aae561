/*
 * Entry point of quorvane-cli: builds the CLI11 line with every command, parses it, and hands
 * control to the one command chosen, which refuses its left-over words and then runs. Parse errors
 * become a one-line reason on stderr through Fail, with a missing file reported in the chosen
 * command's own words. Fail and OpenForCommand here turn an open's outcome into the exit codes and
 * reasons the commands share.
 */
#include "cli/Commands.h"

#include "document/DocumentFile.h"
#include "platform/Version.h"

#include <CLI/CLI.hpp>

#include <array>
#include <cstdio>

int Fail(const std::string& reason)
{
    // Flushes stdout first so the console account printed before the failure comes out ahead of
    // the reason when both reach one terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "quorvane-cli: %s\n", reason.c_str());
    return EXIT_ERROR;
}

int OpenForCommand(CQuorvaneDoc& doc, const std::string& file, const ReadOptions& options, Workspace& workspace)
{
    const OpenResult opened = OpenRecording(doc, file, options, workspace);
    switch (opened.status) {
    // A file that cannot be opened is an I/O error (EXIT_ERROR); one that was read and failed or
    // was refused is refused input (EXIT_REFUSED), with the file's name before the reason.
    case OpenStatus::CannotOpen:
        return Fail(opened.message);
    case OpenStatus::ReadFailed:
        Fail(file + ": " + opened.message);
        return EXIT_REFUSED;
    case OpenStatus::Refused: {
        // What the command line can add to the reader's words: the options that say what
        // the file does not.
        std::string hint;
        if (opened.why == Refusal::RawRateUnknown || opened.why == Refusal::SigmfRateMissing)
            hint = "; give its sample rate with --rate HZ";
        else if (opened.why == Refusal::NotWavName)
            hint = "; raw I/Q samples of any name open with --format TYPE --rate HZ [--iq-centre HZ]";
        else if (opened.why == Refusal::RawTypeUnknown)
            hint = "; give its sample type with --format TYPE";
        Fail(file + " was refused (the account above says why)" + hint);
        return EXIT_REFUSED;
    }
    case OpenStatus::Accepted:
        break;
    }
    return EXIT_DONE;
}

namespace {

int RunCommandLine(int argc, char** argv)
{
    CLI::App cli("Measures radiated VDSL2 (DMT xDSL) signal in software-defined-radio recordings.",
                 "quorvane-cli");
    cli.footer("exit codes: 0 done, 2 input refused, 1 usage or I/O error");
    cli.set_version_flag("--version", std::string("quorvane-cli ") + QuorvaneVersion());
    // Wide enough that every option and its value name sit beside their help.
    cli.get_formatter()->column_width(32);
    // One command a line: after it, a word such as "read" is a file name, not a command.
    cli.require_subcommand(0, 1);
    // Words no command takes are kept, so an unknown first word can be named below as an unknown
    // command rather than with CLI11's own message.
    cli.allow_extras();
    // The commands are kept until parsing ends because their options write into them.
    const std::array<std::unique_ptr<Command>, 7> commands = {
        AddReadCommand(cli),  AddAnalyzeCommand(cli), AddGenerateCommand(cli), AddCompareCommand(cli),
        AddBatchCommand(cli), AddMergeCommand(cli),   AddSummaryCommand(cli)};
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return cli.exit(help);
    } catch (const CLI::CallForVersion& version) {
        return cli.exit(version);
    } catch (const CLI::RequiredError& missing) {
        // When the chosen command lacks its file it gives its own reason; otherwise, or with no
        // command chosen, CLI11's message is used.
        for (const auto& command : commands)
            if (command->Chosen())
                return Fail(command->MissingReason(missing.what()));
        return Fail(missing.what());
    } catch (const CLI::ParseError& error) {
        return Fail(error.what());
    }
    // At most one command can be chosen (require_subcommand(0, 1)), so the first chosen is the
    // only one.
    for (const auto& command : commands)
        if (command->Chosen())
            return command->Finish();
    if (!cli.remaining().empty())
        return Fail("unknown command '" + cli.remaining().front() + "' (try --help)");
    // No command and no stray words: the usage goes to stderr and the exit is a usage error.
    std::fputs(cli.help().c_str(), stderr);
    return EXIT_ERROR;
}

} // namespace

int main(int argc, char** argv)
{
    const int code = RunCommandLine(argc, argv);
    std::fflush(stdout);
    return code;
}
