// The command line as a user meets it: --help of every command, both option spellings,
// switches, and the one-line refusals with their exit code.
#include "CliRun.h"

#include "document/AnalysisParams.h"
#include "document/GenParams.h"
#include "document/ViewParams.h"
#include "platform/Version.h"
#include "support/WavBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

namespace {

// The line of `help` that lists `option`, or "" when there is none.
std::string HelpLine(const std::string& help, const std::string& option)
{
    // Splits the help text on newlines and keeps the first line whose start is two spaces, the
    // option and one more space, so "--ppm" does not match a line that begins "--ppm-range".
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("  " + option + " ", 0) == 0)
            return line;
    return "";
}

// "2 to 16" from the dialog's "Enter an integer between 2 and 16.": the help promises
// exactly what the dialogs accept.
std::string RangeText(const ParamField& field)
{
    // The message reads "Enter an integer between 2 and 16.": `from` lands on the "2", `separator`
    // on " and ", and the upper bound runs from five characters past the separator to one before
    // the end, dropping the full stop, which gives "2 to 16".
    const std::string message = RangeMessage(field);
    const size_t from = message.find("between ") + 8;
    const size_t separator = message.find(" and ", from);
    return message.substr(from, separator - from) + " to " +
           message.substr(separator + 5, message.size() - separator - 6);
}

// One option as its help line should show it: the field's description and its default already
// written out as text.
struct HelpEntry {
    ParamField field;
    std::string defaultText;
};

// Adds every field of a parameter set, or only the one whose option is `only`, with its default
// taken from a default-built Params, so help and code cannot disagree on defaults.
template <class Params>
void AddEntries(std::vector<HelpEntry>& entries, const char* only = nullptr)
{
    Params defaults;
    for (const auto& entry : Params::Fields()) {
        if (only && std::string(only) != entry.field.option)
            continue;
        const FieldValue value = entry.value(defaults);
        // A switch's default reads "on" or "off"; every other kind is formatted by FieldText, the
        // same text the help line must end with.
        entries.push_back({entry.field, entry.field.kind == FieldKind::Switch ? (*value.flag ? "on" : "off")
                                                                               : FieldText(entry.field, value)});
    }
}

} // namespace

// Each command's help must list every option its parameter sets own, plus options that belong to
// no field, such as --out or --json.
TEST(CliOptions, HelpOfEveryCommandListsEachValueWithUnitRangeAndDefault)
{
    struct Command {
        const char* name;
        std::vector<HelpEntry> fields;
        std::vector<std::string> others;
    };
    // read takes only --max-length of the analysis fields; analyze takes all analysis and view
    // fields; generate takes the generation fields; compare takes only the view fields.
    std::vector<Command> commands(4);
    commands[0] = {"read", {}, {"--save"}};
    AddEntries<CanalysisParams>(commands[0].fields, "max-length");
    commands[1] = {"analyze", {}, {"--out", "--json", "--image-size", "--level-unit"}};
    AddEntries<CanalysisParams>(commands[1].fields);
    AddEntries<CviewParams>(commands[1].fields);
    commands[2] = {"generate", {}, {}};
    AddEntries<CgenParams>(commands[2].fields);
    commands[3] = {"compare", {}, {"--out", "--json", "--image-size", "--level-unit"}};
    AddEntries<CviewParams>(commands[3].fields);

    TempFolder folder;
    for (const Command& command : commands) {
        const CliRun run = RunCli(folder, std::string(command.name) + " --help");
        EXPECT_EQ(run.code, 0) << command.name << "\n" << run.err;
        EXPECT_EQ(run.err, "") << command.name;
        for (const HelpEntry& entry : command.fields) {
            const std::string option = std::string("--") + entry.field.option;
            const std::string line = HelpLine(run.out, option);
            // ASSERT stops this command's checks when the line is missing, because the checks
            // below would all fail on an empty line.
            ASSERT_NE(line, "") << command.name << " " << option << "\n" << run.out;
            EXPECT_NE(line.find(entry.field.label), std::string::npos) << line;
            // A field with an empty unit string has no bracketed unit on its line.
            if (*entry.field.unit) {
                EXPECT_NE(line.find(std::string("(") + entry.field.unit + ")"), std::string::npos) << line;
            }
            // A switch line says ", on or off"; a ranged field says for example ", 2 to 16,",
            // taken from the dialog message; any other field says ", any ", as in "any number".
            const std::string accepted = entry.field.kind == FieldKind::Switch ? ", on or off"
                                         : entry.field.ranged                  ? ", " + RangeText(entry.field) + ","
                                                                               : ", any ";
            EXPECT_NE(line.find(accepted), std::string::npos) << line;
            // The default comes last on the line, so a later part of the line cannot be mistaken
            // for it.
            EXPECT_TRUE(line.ends_with(", default " + entry.defaultText)) << line;
        }
        for (const std::string& option : command.others)
            EXPECT_NE(HelpLine(run.out, option), "") << command.name << " " << option << "\n" << run.out;
    }

    // Whole lines, so that the format itself is pinned down once.
    const std::pair<const char*, const char*> lines[] = {
        {"generate", "SDR PPM error (ppm), -250 to 250, default 0"},
        {"generate", "CW spot Freq KHz (kHz), -99000000 to 99000000, default 0"},
        {"analyze", "Spectrum Centre MHz (MHz), any number, default 0"},
        {"compare", "Graph FFT of FFT, on or off (alone: on), default off"},
        {"read", "Max file length Msamples (Msamples), 0.1 to 400, default 3"},
    };
    // Each of these lines must appear word for word, which fixes the order of label, unit,
    // accepted values and default; the switch line also shows that a bare switch means on.
    for (const auto& [command, text] : lines)
        EXPECT_NE(RunCli(folder, std::string(command) + " --help").out.find(text), std::string::npos) << text;

    // Both help spellings must give exit code 0 and list all four commands, each on a line that
    // starts with two spaces.
    for (const char* words : {"--help", "-h"}) {
        const CliRun top = RunCli(folder, words);
        EXPECT_EQ(top.code, 0) << words;
        for (const char* command : {"read", "analyze", "generate", "compare"})
            EXPECT_NE(HelpLine(top.out, command), "") << words << " lists " << command << "\n" << top.out;
    }

    // The usage line says how many files a command takes.
    const std::pair<const char*, const char*> usages[] = {
        {"analyze", "Usage: quorvane-cli analyze [OPTIONS] FILE\n"},
        {"compare", "Usage: quorvane-cli compare [OPTIONS] RECORDING.wav [RECORDING.wav]\n"},
    };
    for (const auto& [command, usage] : usages)
        EXPECT_NE(RunCli(folder, std::string(command) + " --help").out.find(usage), std::string::npos) << usage;

    // --version prints only the program name and the version, with nothing on stderr checked.
    const CliRun version = RunCli(folder, "--version");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, std::string("quorvane-cli ") + QuorvaneVersion() + "\n");
}

TEST(CliOptions, EqualsAndSpaceSpellingsAndSwitchesTakeEffect)
{
    TempFolder folder;
    const std::string wav = (folder / "g.wav").string();
    // Written in the equals spelling; 200 kHz for 3 s is the 200000 Hz rate and the 600000 frames
    // that every case below reads back.
    const CliRun generated = RunCli(folder, "generate " + wav + " --sample-rate-khz=200 --time=3 --ppm=12");
    ASSERT_EQ(generated.code, 0) << generated.err;
    EXPECT_EQ(generated.err, "");

    // The FFT of FFT of the suppressed spectrum is drawn only when asked for; the
    // suppression itself only with a carrier notch level above 0.
    struct Case {
        std::string options;
        const char* role;
        bool drawn;
    };
    // A bare switch turns on, "on" and "off" work with either spelling, and a bare switch followed
    // by another option leaves that option for the parser rather than taking it as its value.
    const Case cases[] = {
        {"", "suppressed_fft_of_fft", false},
        {"--show-fft-of-fft", "suppressed_fft_of_fft", true},
        {"--show-fft-of-fft on", "suppressed_fft_of_fft", true},
        {"--show-fft-of-fft=on", "suppressed_fft_of_fft", true},
        {"--show-fft-of-fft off", "suppressed_fft_of_fft", false},
        {"--show-fft-of-fft=off", "suppressed_fft_of_fft", false},
        {"--show-fft-of-fft --ppm-range=5", "suppressed_fft_of_fft", true},
        {"", "suppressed_spectrum", true},
        {"--notch=0", "suppressed_spectrum", false},
        {"--notch 0", "suppressed_spectrum", false},
    };
    const std::string json = (folder / "s.json").string();
    for (const Case& c : cases) {
        // The options string can be empty, which leaves two spaces in the command line; the shell
        // splits on them without an empty argument.
        const CliRun run = RunCli(folder, "analyze " + wav + " " + c.options + " --json=" + json);
        ASSERT_EQ(run.code, 0) << c.options << "\n" << run.err;
        const nlohmann::json summary = ReadSummary(json);
        ASSERT_TRUE(summary.is_object()) << c.options;
        EXPECT_EQ(summary.at("recording").at("sample_rate"), 200000.0) << c.options;
        EXPECT_EQ(summary.at("recording").at("frames"), 600000) << c.options;
        bool drawn = false;
        // The graph is counted as drawn when any graph in the summary carries the case's role.
        for (const auto& graph : summary.at("graphs"))
            drawn |= graph.at("role") == c.role;
        EXPECT_EQ(drawn, c.drawn) << c.options << ": " << c.role;
        // Removing the summary keeps a file from an earlier case from passing the next one if
        // analyze wrote nothing.
        std::filesystem::remove(json);
    }
}

TEST(CliOptions, RefusalsGiveOneLineAndExitCodeOne)
{
    TempFolder folder;
    // A valid 16-bit file of 4000 frames, so each refusal comes from the arguments and not from
    // the recording.
    const std::string good = folder.Write("good.wav", WavBuilder().Samples16(Frames(4000)).Bytes()).string();
    const std::string out = (folder / "out.wav").string();
    struct Case {
        std::string arguments;
        std::string reason; // the whole of stderr after "quorvane-cli: "
    };
    // Range and type errors reuse the dialog wording, a missing value and a bad size have their
    // own wording, an option of another command is unknown here, and an unknown option is quoted
    // as written, "=1" included.
    const Case cases[] = {
        {"generate " + out + " --ce=17", "--ce: Enter an integer between 2 and 16."},
        {"generate " + out + " --time=0.5", "--time: Enter a number between 1 and 1000."},
        {"generate " + out + " --ppm=abc", "--ppm: Enter a number."},
        {"generate " + out + " --beta 2.5", "--beta: Enter an integer."},
        {"analyze " + good + " --reveal-masked maybe", "--reveal-masked: Enter on or off."},
        {"analyze " + good + " --averaging=-1", "--averaging: Enter a number between 0 and 30000."},
        {"read " + good + " --max-length=401", "--max-length: Enter a number between 0.1 and 400."},
        {"compare " + good + " --width", "--width needs a value"},
        {"analyze " + good + " --level-unit dBFS", "--level-unit: Enter relative, dbfs, dbfs-hz or calibrated."},
        {"compare " + good + " --level-unit", "--level-unit needs a value"},
        {"analyze " + good + " --json", "--json needs a value"},
        {"analyze " + good + " --image-size=50x50", "--image-size takes WIDTHxHEIGHT, each 100 to 8000 pixels"},
        {"analyze " + good + " --ppm 3", "unknown option '--ppm' for analyze"},
        {"generate " + out + " --bogus=1", "unknown option '--bogus=1' for generate"},
        {"compare " + good + " --ce 5", "unknown option '--ce' for compare"},
        {"read " + good + " --width 3", "unknown option '--width' for read"},
        {"analyze", "analyze takes one recording (try --help)"},
        {"analyze " + good + " " + good, "analyze takes one recording (try --help)"},
        {"generate", "generate takes one output file: quorvane-cli generate OUT.wav [options]"},
        {"compare " + good + " " + good + " " + good, "compare takes one or two recordings"},
        {"--bogus", "unknown command '--bogus' (try --help)"},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCli(folder, c.arguments);
        EXPECT_EQ(run.code, 1) << c.arguments;
        EXPECT_EQ(run.err, "quorvane-cli: " + c.reason + "\n") << c.arguments;
        // Nothing on stdout shows the arguments were refused before any reading or analysis.
        EXPECT_EQ(run.out, "") << c.arguments << ": refused before any work";
    }
    // Every generate case above was refused, so the output path must never have been created.
    EXPECT_FALSE(std::filesystem::exists(out)) << "a refused generate writes nothing";

    // With no arguments at all the run is an error: code 1 and the usage, which names analyze, on
    // stderr.
    const CliRun bare = RunCli(folder, "");
    EXPECT_EQ(bare.code, 1);
    EXPECT_NE(bare.err.find("analyze"), std::string::npos) << "without a command the usage goes to stderr";
}

// The level unit changes the spectrum's numbers and names them; the console account stays
// as it is.
TEST(CliOptions, LevelUnitNamesTheSpectrumUnitAndLeavesTheConsoleAlone)
{
    TempFolder folder;
    const std::string wav = (folder / "g.wav").string();
    ASSERT_EQ(RunCli(folder, "generate " + wav + " --sample-rate-khz=200 --time=1").code, 0);
    const std::string json = (folder / "s.json").string();
    std::string relativeOut;
    double relativeTop = 0;
    // relative runs first, so relativeTop holds its peak before the dBFS and dBFS/Hz runs are
    // compared against it.
    for (const auto& [option, unit] : {std::pair{"relative", "dB"}, std::pair{"dbfs", "dBFS"},
                                       std::pair{"dbfs-hz", "dBFS/Hz"}}) {
        const CliRun run = RunCli(folder, "analyze " + wav + " --level-unit=" + option + " --json=" + json);
        ASSERT_EQ(run.code, 0) << option << "\n" << run.err;
        // The first run's stdout is the reference; each later unit must print exactly the same
        // console text.
        if (relativeOut.empty())
            relativeOut = run.out;
        EXPECT_EQ(run.out, relativeOut) << option;
        const nlohmann::json summary = ReadSummary(json);
        int spectra = 0;
        for (const auto& graph : summary.at("graphs")) {
            if (graph.at("role") != "spectrum")
                continue;
            ++spectra;
            EXPECT_EQ(graph.at("level_unit"), unit) << option;
            EXPECT_EQ(graph.at("y_axis").at("unit"), unit) << option;
            // The peak of the first trace; the start value lies below any level the spectrum can
            // reach.
            double top = -1e9;
            for (const auto& y : graph.at("traces").at(0).at("y"))
                top = std::max(top, y.get<double>());
            if (std::string(option) == "relative")
                relativeTop = top;
            else
                EXPECT_LT(top, relativeTop - 20) << option << ": a generated recording lies well below full scale";
        }
        // Each run must produce exactly one spectrum graph, so the unit checks ran once per unit.
        EXPECT_EQ(spectra, 1) << option;
        std::filesystem::remove(json);
    }
}
