// The commands of quorvane-cli. Each adds itself to the CLI11 command line with its options
// and, once the line is parsed, runs and returns the process exit code: 0 done, 2 input
// refused, 1 usage or I/O error (with a one-line reason on stderr).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace CLI {
class App;
}

constexpr int EXIT_DONE = 0;
constexpr int EXIT_ERROR = 1;
constexpr int EXIT_REFUSED = 2;

class Command {
public:
    virtual ~Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    // Whether the line names this command.
    bool Chosen() const;
    // The reason to give when CLI11 refused the line for a missing required word: ours
    // when it is the command's file, so the user learns what the command takes.
    std::string MissingReason(const std::string& cli11Reason) const;
    // Refuses the words CLI11 left over (unknown options, one file too many), then runs.
    int Finish();

protected:
    // The files a command takes: 1 to `max` of them, shown as `name` in its help.
    struct Files {
        const char* name;
        std::string help;
        size_t max;
        std::string needs; // the reason given when there is none
        std::string takes; // the reason given when there are too many
    };
    Command(CLI::App& cli, const std::string& name, const std::string& description, Files files);
    virtual int Run() = 0;

    CLI::App* m_command;
    std::vector<std::string> m_files;

private:
    Files m_expected;
};

std::unique_ptr<Command> AddReadCommand(CLI::App& cli);
std::unique_ptr<Command> AddAnalyzeCommand(CLI::App& cli);
std::unique_ptr<Command> AddGenerateCommand(CLI::App& cli);
std::unique_ptr<Command> AddCompareCommand(CLI::App& cli);
std::unique_ptr<Command> AddBatchCommand(CLI::App& cli);
std::unique_ptr<Command> AddMergeCommand(CLI::App& cli);
std::unique_ptr<Command> AddSummaryCommand(CLI::App& cli);

// Writes "quorvane-cli: <reason>" to stderr and returns EXIT_ERROR.
int Fail(const std::string& reason);

class CQuorvaneDoc;
struct ReadOptions;
struct Workspace;
// Opens a recording as File > Open does, with the command's defaults, and lists it there;
// EXIT_DONE when it was accepted, otherwise the exit code after a one-line reason on stderr
// (a refusal's reasons are on the console).
int OpenForCommand(CQuorvaneDoc& doc, const std::string& file, const ReadOptions& options, Workspace& workspace);
