#include "cli/OpenOptions.h"

#include "cli/Options.h"
#include "document/ParamField.h"

#include <CLI/CLI.hpp>

#include <optional>

namespace {

// A finite number, whole text; `positive` refuses 0 and below.
double TakeNumber(const std::string& name, const std::string& text, bool positive)
{
    const std::optional<double> value = ParseNumber(text);
    if (!value || (positive && *value <= 0.0))
        throw CLI::ValidationError(name + (positive ? " takes a number above 0" : " takes a number"));
    return *value;
}

} // namespace

void AddOpenOptions(CLI::App& command, ReadOptions& options)
{
    command.add_flag_callback(
        "--recover", [&options]() { options.recoverCutOff = [](const CutOff&) { return true; }; },
        "reads the complete frames of a cut-off recording (the file is never written)");
    AddTextOption(command, "--format", "TYPE",
                  "raw I/Q sample type: cf32_le, ci16_le, ci8, cu8 (or _be, ci32, cu16 forms)",
                  [&options](const std::string& text) { options.raw.format = text; });
    AddTextOption(command, "--rate", "HZ", "raw I/Q sample rate in samples per second",
                  [&options](const std::string& text) { options.raw.sampleRate = TakeNumber("--rate", text, true); });
    // --centre is the spectrum's centre of the view options (in MHz); the file's own centre
    // frequency is another value.
    AddTextOption(command, "--iq-centre", "HZ", "raw I/Q centre frequency in Hz",
                  [&options](const std::string& text) { options.raw.centre = TakeNumber("--iq-centre", text, false); });
}
