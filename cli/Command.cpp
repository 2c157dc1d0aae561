#include "cli/Commands.h"

#include <CLI/CLI.hpp>

#include <utility>

Command::Command(CLI::App& cli, const std::string& name, const std::string& description, Files files)
    : m_command(cli.add_subcommand(name, description)), m_expected(std::move(files))
{
    // Any number is taken here and Finish counts them, so that one file too many is
    // refused in the command's own words.
    m_command->add_option(m_expected.name, m_files, m_expected.help)->required()->expected(1, -1)->type_name("");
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
