/*
 * Registers the opening and range options on a command, each turning its text into a field of the
 * caller's ReadOptions or AnalysedRange as CLI11 parses the line. Numbers are checked while
 * parsing: a bad value throws CLI::ValidationError, which Main reports as a parse error, so the
 * command never runs with it. The callbacks hold references to the options, which must therefore
 * outlive the parse.
 */
#include "cli/OpenOptions.h"

#include "cli/Options.h"
#include "document/ParamField.h"

#include <CLI/CLI.hpp>

#include <optional>

namespace {

enum class Least { Any, Zero, AboveZero };

// A finite number, whole text, at least `least`.
double TakeNumber(const std::string& name, const std::string& text, Least least)
{
    // A value ParseNumber rejects and one at or below zero where AboveZero is asked share the
    // first message: "--rate 0" gives "--rate takes a number above 0", while "--start -1" gives
    // "--start takes a number from 0 up".
    const std::optional<double> value = ParseNumber(text);
    if (!value || (least == Least::AboveZero && *value <= 0.0))
        throw CLI::ValidationError(name + (least == Least::AboveZero ? " takes a number above 0" : " takes a number"));
    if (least == Least::Zero && *value < 0.0)
        throw CLI::ValidationError(name + " takes a number from 0 up");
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
                  [&options](const std::string& text) { options.raw.sampleRate = TakeNumber("--rate", text, Least::AboveZero); });
    // --centre is the spectrum's centre of the view options (in MHz); the file's own centre
    // frequency is another value.
    AddTextOption(command, "--iq-centre", "HZ", "raw I/Q centre frequency in Hz",
                  [&options](const std::string& text) { options.raw.centre = TakeNumber("--iq-centre", text, Least::Any); });
    // Read and analyze get --start and --length through this call as well, while compare adds only
    // these through AddRangeOptions.
    AddRangeOptions(command, options.range);
}

void AddRangeOptions(CLI::App& command, AnalysedRange& range)
{
    AddTextOption(command, "--start", "SECONDS",
                  "analyse from this time in the recording on (seconds from its first sample; default 0)",
                  [&range](const std::string& text) { range.start = TakeNumber("--start", text, Least::Zero); });
    AddTextOption(command, "--length", "SECONDS",
                  "analyse this many seconds from the start (at most \"Max file length\"; default: to the end)",
                  [&range](const std::string& text) { range.length = TakeNumber("--length", text, Least::AboveZero); });
}
