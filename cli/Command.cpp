#include "cli/Commands.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <memory>
#include <utility>

namespace {

// The files are taken as any number of words (see below), which CLI11's usage line shows
// as "FILE...": the line shows how many the command takes instead, "FILE" or
// "FILE [FILE]".
class FilesUsage final : public CLI::Formatter {
public:
    FilesUsage(const CLI::Formatter& parent, std::string usage) : CLI::Formatter(parent), m_usage(std::move(usage)) {}
    std::string make_option_usage(const CLI::Option*) const override { return m_usage; }

private:
    std::string m_usage;
};

std::string UsageOf(const std::string& name, size_t most)
{
    if (most == SIZE_MAX)
        return name + "...";
    std::string usage = name;
    for (size_t k = 1; k < most; ++k)
        usage += " [" + name + "]";
    return usage;
}

} // namespace

Command::Command(CLI::App& cli, const std::string& name, const std::string& description, Files files)
    : m_command(cli.add_subcommand(name, description)), m_expected(std::move(files))
{
    // Any number is taken here and Finish counts them, so that one file too many is
    // refused in the command's own words.
    m_command->add_option(m_expected.name, m_files, m_expected.help)
        ->required()
        ->expected(1, -1)
        ->option_text("REQUIRED");
    if (const auto parent = std::dynamic_pointer_cast<CLI::Formatter>(cli.get_formatter()))
        m_command->formatter(std::make_shared<FilesUsage>(*parent, UsageOf(m_expected.name, m_expected.max)));
    // Left-over words are refused by Finish, in the words the commands have always used.
    m_command->allow_extras();
}

bool Command::Chosen() const
{
    return m_command->parsed();
}

std::string Command::MissingReason(const std::string& cli11Reason) const
{
    return Chosen() && m_files.empty() ? m_expected.needs : cli11Reason;
}

int Command::Finish()
{
    const std::vector<std::string> extras = m_command->remaining();
    for (const std::string& word : extras)
        if (word.size() > 1 && word[0] == '-')
            return Fail("unknown option '" + word + "' for " + m_command->get_name());
    if (!extras.empty() || m_files.size() > m_expected.max)
        return Fail(m_expected.takes);
    return Run();
}
