// analyze, generate and compare end to end: generated recordings go through the whole
// analysis and leave images and a JSON summary.
#include "CliRun.h"

#include "support/WavBuilder.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

namespace {

// Gathers the role of every graph into a set, so a role that appears twice is kept once and
// callers can only test whether a role is present.
std::set<std::string> Roles(const nlohmann::json& summary)
{
    std::set<std::string> roles;
    for (const auto& graph : summary.at("graphs"))
        roles.insert(graph.at("role").get<std::string>());
    return roles;
}

} // namespace

// Generates four seconds with a known 12 ppm rate error, analyses it with images and a JSON
// summary, and checks each figure against what the generator was asked for.
TEST(CliAnalyze, GeneratedRecordingGivesItsRateErrorShareImagesAndSummary)
{
    TempFolder folder;
    const std::string wav = (folder / "gen.wav").string();
    // At 1000 kHz for 4 s the recording holds 1e6 × 4 = 4,000,000 frames, the count the summary
    // must report below.
    ASSERT_EQ(RunCli(folder, "generate " + wav + " --sample-rate-khz 1000 --time 4 --ppm 12").code, 0);
    const std::string out = (folder / "report").string();
    const std::string json = (folder / "summary.json").string();
    const CliRun run = RunCli(folder, "analyze " + wav + " --max-length 10 --out " + out + " --json " + json);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("xDSL noise is"), std::string::npos) << "the console account is printed";
    const nlohmann::json summary = ReadSummary(json);
    ASSERT_TRUE(summary.is_object());
    const nlohmann::json& recording = summary.at("recording");
    EXPECT_EQ(recording.at("sample_rate"), 1e6);
    // nlohmann::json compares numbers by value, so 4000000.0 would also pass this equality; the
    // next check makes sure the count is written as an integer.
    EXPECT_EQ(recording.at("frames"), 4000000);
    EXPECT_TRUE(recording.at("frames").is_number_integer());
    EXPECT_EQ(recording.at("channels_in_file"), 2);
    EXPECT_TRUE(recording.at("untruncated_frames").is_null()) << "the whole file was read";
    EXPECT_TRUE(recording.at("extra_chunk").is_null());
    const nlohmann::json& analysis = summary.at("analysis");
    ASSERT_TRUE(analysis.at("ppm").is_number()) << analysis;
    EXPECT_NEAR(analysis.at("ppm").get<double>(), 12, 0.5);
    ASSERT_TRUE(analysis.at("xdsl_share_percent").is_number()) << analysis;
    // With the xDSL 0 dB above the rest, the share is 100 / (1 + 10^0) = 50 percent; the 5-point
    // tolerance allows for the estimate's spread.
    EXPECT_NEAR(analysis.at("xdsl_share_percent").get<double>(), 50, 5) << "0 dB above the other noise";
    EXPECT_EQ(analysis.at("fft_length"), 4096);
    EXPECT_TRUE(analysis.at("ppm_from_sweep").is_boolean());
    EXPECT_EQ(analysis.at("xdsl_db_limit"), "none");
    // The generated DMT is found, and its rate error refined well inside the sweep's steps.
    EXPECT_EQ(analysis.at("xdsl_detected"), true);
    ASSERT_TRUE(analysis.at("ppm_refined").is_number()) << analysis;
    EXPECT_NEAR(analysis.at("ppm_refined").get<double>(), 12, 0.5);
    EXPECT_GT(analysis.at("ppm_uncertainty").get<double>(), 0.0);
    EXPECT_GT(analysis.at("detection_significance").get<double>(), 5.0);
    // The headline rate error is the refined one, said in words: a DMT faster than the
    // nominal clock expects is a recorder clock running slow.
    EXPECT_EQ(analysis.at("rate_error_source"), "refined");
    EXPECT_EQ(analysis.at("rate_error_ppm"), analysis.at("ppm_refined"));
    EXPECT_EQ(analysis.at("rate_error_uncertainty_ppm"), analysis.at("ppm_uncertainty"));
    // rfind at position 0 tests a prefix: a refined value within 0.5 of 12 lies between 11.5 and
    // 12.5, so the printed figure starts with the digit 1 that ends this prefix.
    EXPECT_EQ(analysis.at("rate_error_meaning").get<std::string>().rfind("the recorder's clock runs 1", 0), 0u) << analysis;
    EXPECT_NE(analysis.at("rate_error_meaning").get<std::string>().find(" ppm slow ("), std::string::npos) << analysis;
    // Slots 0 to 4 each leave a PNG and an SVG: five graphs, ten image files.
    for (int slot = 0; slot < 5; ++slot) {
        EXPECT_TRUE(std::filesystem::exists(folder / "report" / ("slot-" + std::to_string(slot) + ".png"))) << slot;
        EXPECT_TRUE(std::filesystem::exists(folder / "report" / ("slot-" + std::to_string(slot) + ".svg"))) << slot;
    }
    const std::set<std::string> roles = Roles(summary);
    // Each of the five roles must be present; a set from Roles cannot show whether one repeats.
    for (const char* role : {"spectrum", "suppressed_spectrum", "ppm_sweep", "cyclic_extension", "iq_rotate"})
        EXPECT_EQ(roles.count(role), 1u) << role;
    for (const auto& graph : summary.at("graphs")) {
        ASSERT_FALSE(graph.at("traces").empty()) << graph.at("role");
        for (const auto& trace : graph.at("traces")) {
            // x and y pair point by point, so the arrays have equal length, and each colour holds
            // three components.
            ASSERT_EQ(trace.at("x").size(), trace.at("y").size()) << graph.at("role");
            EXPECT_EQ(trace.at("colour").size(), 3u);
            // JSON has no NaN or infinity, so each y is a number or null.
            for (const auto& y : trace.at("y"))
                ASSERT_TRUE(y.is_number() || y.is_null()) << graph.at("role") << " " << trace.at("name");
        }
    }
}

// The report's graphs are drawn side by side on the worker threads, and the analysis runs
// on them: the images, the summary and the console account are the same on one thread.
TEST(CliAnalyze, OneThreadAndManyWriteTheSameReport)
{
    TempFolder folder;
    const std::string wav = (folder / "gen.wav").string();
    ASSERT_EQ(RunCli(folder, "generate " + wav + " --sample-rate-khz 1000 --time 1 --ppm 5 --cw1-khz 120").code, 0);
    // Saves the thread-count variable so that after both runs it is put back as it was, or unset
    // if it was unset.
    const char* before = std::getenv("QUORVANE_THREADS");
    const std::string kept = before ? before : "";
    // Index 0 holds the one-thread run and index 1 the five-thread run, each mapping a file name,
    // or "console" for standard output, to its whole contents.
    std::map<std::string, std::string> reports[2];
    // Each run writes into its own folder, report-1 or report-5, so the second never overwrites
    // the first.
    for (const int threads : {1, 5}) {
        ::setenv("QUORVANE_THREADS", std::to_string(threads).c_str(), 1);
        const std::filesystem::path out = folder / ("report-" + std::to_string(threads));
        const CliRun run = RunCli(folder, "analyze " + wav + " --out " + out.string() + " --json " + (out / "summary.json").string());
        ASSERT_EQ(run.code, 0) << run.err;
        auto& files = reports[threads == 1 ? 0 : 1];
        files["console"] = run.out;
        for (const auto& entry : std::filesystem::directory_iterator(out))
            files[entry.path().filename().string()] = ReadWholeFile(entry.path());
    }
    // The environment is restored before the comparisons, so a failed expectation below still
    // leaves later tests the thread setting they started with.
    if (before)
        ::setenv("QUORVANE_THREADS", kept.c_str(), 1);
    else
        ::unsetenv("QUORVANE_THREADS");
    // Console, summary.json, five PNG and five SVG make 12 entries; more are allowed if the report
    // folder holds other files.
    EXPECT_GE(reports[0].size(), size_t{12}) << "console, summary and five graphs as PNG and SVG";
    ASSERT_EQ(reports[0].size(), reports[1].size());
    // The sizes are equal, so a name missing from the five-thread run shows up here: operator[]
    // inserts it empty and the comparison fails under that name.
    for (const auto& [name, text] : reports[0])
        EXPECT_TRUE(reports[1][name] == text) << name << " differs";
}

TEST(CliAnalyze, RaisingTheXdslLevelRaisesTheShare)
{
    TempFolder folder;
    double shares[2] = {};
    const char* levels[2] = {"-6", "6"};
    for (int i = 0; i < 2; ++i) {
        // Both levels write the same gen.wav; the second generate replaces the first after its
        // share has been read.
        const std::string wav = (folder / "gen.wav").string();
        ASSERT_EQ(RunCli(folder, "generate " + wav + " --sample-rate-khz 500 --vdsl-db " + levels[i]).code, 0);
        const std::string json = (folder / "s.json").string();
        ASSERT_EQ(RunCli(folder, "analyze " + wav + " --notch 0 --json " + json).code, 0);
        const nlohmann::json share = ReadSummary(json)["analysis"]["xdsl_share_percent"];
        ASSERT_TRUE(share.is_number()) << share;
        shares[i] = share.get<double>();
    }
    // The share is 100 / (1 + 10^(-dB/10)): at -6 dB 10^0.6 ≈ 3.98 gives about 20.1 percent, at +6
    // dB 10^-0.6 ≈ 0.251 gives about 79.9 percent, each within 3 points.
    EXPECT_NEAR(shares[0], 100 / (1 + std::pow(10, 0.6)), 3);
    EXPECT_NEAR(shares[1], 100 / (1 + std::pow(10, -0.6)), 3);
}

// The refined rate and the plateau's phase are in use unless --use-refined-ppm=off asks
// for the sweep's rate and the centre frequency's rotation alone; the switch reads alone,
// with = and with its value after a space. The fold graph's title names the rate in use.
TEST(CliAnalyze, UseRefinedPpmIsOnUnlessSwitchedOff)
{
    TempFolder folder;
    const std::string wav = (folder / "gen.wav").string();
    // The sweep's 1.25 ppm steps land it a tenth or more off the refined rate here.
    ASSERT_EQ(RunCli(folder, "generate " + wav + " --sample-rate-khz 500 --ppm 7.5 --vdsl-db -3").code, 0);
    struct Case {
        const char* option;
        bool refined;
    };
    // No option, the bare switch and =on all mean the refined rate; =off and off after a space
    // both mean the sweep's rate.
    for (const Case& c : {Case{"", true}, Case{"--use-refined-ppm", true}, Case{"--use-refined-ppm=on", true},
                          Case{"--use-refined-ppm=off", false}, Case{"--use-refined-ppm off", false}}) {
        SCOPED_TRACE(c.option);
        const std::string json = (folder / "s.json").string();
        const CliRun run = RunCli(folder, "analyze " + wav + " --json " + json + " " + c.option);
        ASSERT_EQ(run.code, 0) << run.err;
        // The plateau-phase line appears on the console only when the refined rate is in use.
        EXPECT_EQ(run.out.find("LO rotation from the plateau's phase: ") != std::string::npos, c.refined) << run.out;
        const nlohmann::json summary = ReadSummary(json);
        ASSERT_TRUE(summary.is_object());
        const nlohmann::json& analysis = summary.at("analysis");
        ASSERT_TRUE(analysis.at("ppm_refined").is_number()) << analysis;
        const double sweep = analysis.at("ppm").get<double>();
        const double refined = analysis.at("ppm_refined").get<double>();
        // The title prints one decimal, so the two rates must differ at that decimal: for 7.5 and
        // 7.4 the rounded tenths are 75 and 74, a difference of 1, and the title can tell which
        // one is in use.
        ASSERT_GT(std::fabs(std::round(sweep * 10) - std::round(refined * 10)), 0.5) << sweep << " " << refined;
        char inUse[64];
        // "%+6.1f" writes a sign and one decimal in a field six wide: 7.5 becomes "  +7.5", so the
        // text sought is "Frequency error =  +7.5 ppm".
        std::snprintf(inUse, sizeof inUse, "Frequency error =%+6.1f ppm", c.refined ? refined : sweep);
        std::string title;
        // Keeps the title of the cyclic_extension graph; if there is none, the title stays empty
        // and the search below fails.
        for (const auto& graph : summary.at("graphs"))
            if (graph.at("role") == "cyclic_extension")
                title = graph.at("title").get<std::string>();
        EXPECT_NE(title.find(inUse), std::string::npos) << title;
    }
    // The help text must state the switch's default and that it means on when given alone.
    const CliRun help = RunCli(folder, "analyze --help");
    EXPECT_NE(help.out.find("Use refined PPM, on or off (alone: on), default on"), std::string::npos) << help.out;
}

TEST(CliAnalyze, TooShortRecordingReportsNullMeasurements)
{
    TempFolder folder;
    // folder.Write gives back the written file's path, used below as the recording to analyse.
    const auto wav = folder.Write("short.wav", WavBuilder().Samples16(Frames(40)).Bytes());
    const std::string json = (folder / "s.json").string();
    const CliRun run = RunCli(folder, "analyze " + wav.string() + " --json " + json);
    ASSERT_EQ(run.code, 0) << run.err;
    const nlohmann::json summary = ReadSummary(json);
    ASSERT_TRUE(summary.is_object());
    // A recording too short to measure is still accepted; only its figures are null.
    EXPECT_EQ(summary.at("accepted"), true);
    EXPECT_EQ(summary.at("recording").at("frames"), 40);
    // Forty frames hold no DMT symbol: the levels and the xDSL share are null, not made-up
    // numbers, and no sweep took place.
    const nlohmann::json& analysis = summary.at("analysis");
    for (const char* figure : {"rms_ce_peak", "rms_all", "xdsl_share_percent", "xdsl_relative_percent", "xdsl_db",
                               "ppm_refined", "ppm_uncertainty", "detection_significance", "rate_error_ppm",
                               "rate_error_uncertainty_ppm", "rate_error_source", "rate_error_meaning",
                               "xdsl_share_uncertainty_percent", "xdsl_share_detection_limit_percent"})
        EXPECT_TRUE(analysis.at(figure).is_null()) << figure << " " << analysis;
    EXPECT_EQ(analysis.at("xdsl_detected"), false);
    EXPECT_EQ(analysis.at("ppm_from_sweep"), false);
    // No FFT set was taken, and xdsl_bands is an empty array, not null.
    EXPECT_EQ(analysis.at("fft_sets"), 0);
    EXPECT_EQ(analysis.at("xdsl_share_not_measurable"), "no complete extended symbol in the correlation range");
    EXPECT_EQ(analysis.at("xdsl_bands"), nlohmann::json::array());
}

// A hundred frames at 44.1 kHz hold a few DMT symbols: the fold gives a share (still
// reported), but one read off so few symbols is no measurement, and the sweep's edge is no
// rate error.
TEST(CliAnalyze, AHundredFramesGiveNoShareOrRateError)
{
    TempFolder folder;
    WavBuilder builder;
    // At 44.1 kHz a hundred frames span 100 / 44100 ≈ 2.3 ms.
    builder.sampleRate = 44100;
    const auto wav = folder.Write("hundred.wav", builder.Samples16(Frames(100)).Bytes());
    const std::string json = (folder / "s.json").string();
    const CliRun run = RunCli(folder, "analyze " + wav.string() + " --json " + json);
    ASSERT_EQ(run.code, 0) << run.err;
    const nlohmann::json analysis = ReadSummary(json).at("analysis");
    ASSERT_TRUE(analysis.at("xdsl_share_percent").is_number()) << analysis;
    ASSERT_TRUE(analysis.at("xdsl_share_not_measurable").is_string()) << analysis;
    // The console's reason is matched against the summary's own reason string, so the two must
    // read the same.
    EXPECT_NE(run.out.find("xDSL share is not measurable: " + analysis.at("xdsl_share_not_measurable").get<std::string>()),
              std::string::npos)
        << run.out;
    for (const char* figure : {"xdsl_share_uncertainty_percent", "detection_significance", "rate_error_ppm",
                               "rate_error_source", "xdsl_share_detection_limit_percent"})
        EXPECT_TRUE(analysis.at(figure).is_null()) << figure << " " << analysis;
    EXPECT_EQ(analysis.at("xdsl_detected"), false);
}

TEST(CliAnalyze, BadInputAndOptions)
{
    TempFolder folder;
    const auto good = folder.Write("good.wav", WavBuilder().Samples16(Frames(4000)).Bytes());
    // 8-bit PCM is read now; a compressed format (ADPCM) is still refused.
    WavBuilder compressed;
    // Audio format 2 is the ADPCM coding the comment names, here with 20 data bytes.
    compressed.audioFormat = 2;
    compressed.data.resize(20);
    const auto refused = folder.Write("adpcm.wav", compressed.Bytes());
    struct Case {
        std::string arguments;
        int code;
        const char* stderrPart;
    };
    // Option and output errors end with code 1, a recording the reader refuses with code 2; the
    // "no" folder is never made, so writing s.json into it fails.
    const Case cases[] = {
        {"analyze " + good.string() + " --ce 17", 1, "--ce: Enter an integer between 2 and 16."},
        {"analyze " + good.string() + " --width 0.01", 1, "--width: Enter a number between 0.03 and 30000."},
        {"analyze " + good.string() + " --notch", 1, "--notch needs a value"},
        {"analyze " + refused.string() + " --json " + (folder / "r.json").string(), 2, "refused"},
        {"analyze " + good.string() + " --json " + (folder / "no" / "s.json").string(), 1, "cannot write"},
        {"generate " + (folder / "g.wav").string() + " --peak 32768", 1, "--peak: Enter a number between 32 and 32767."},
        {"generate " + (folder / "g.wav").string() + " --ppm", 1, "--ppm needs a value"},
        {"compare " + refused.string(), 2, "was refused"},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCli(folder, c.arguments);
        // Each case checks its exit code and a piece of standard error, so the message wording is
        // part of what is tested.
        EXPECT_EQ(run.code, c.code) << c.arguments << "\n" << run.err;
        EXPECT_NE(run.err.find(c.stderrPart), std::string::npos) << c.arguments << "\n" << run.err;
    }
    // The refused analyze case named r.json as its summary; the file must not exist.
    EXPECT_FALSE(std::filesystem::exists(folder / "r.json")) << "a refused recording leaves no report";
}

TEST(CliCompare, TwoRecordingsShowHereAndThereByName)
{
    TempFolder folder;
    const std::string a = (folder / "a.wav").string();
    const std::string b = (folder / "b.wav").string();
    ASSERT_EQ(RunCli(folder, "generate " + a + " --sample-rate-khz 200").code, 0);
    ASSERT_EQ(RunCli(folder, "generate " + b + " --sample-rate-khz 200 --vdsl-db 10").code, 0);
    const std::string json = (folder / "c.json").string();
    // One compare run writes both the JSON summary and the images into cmp.
    const CliRun run = RunCli(folder, "compare " + a + " " + b + " --json " + json + " --out " +
                                          (folder / "cmp").string());
    ASSERT_EQ(run.code, 0) << run.err;
    const nlohmann::json summary = ReadSummary(json);
    ASSERT_TRUE(summary.is_object());
    EXPECT_EQ(summary.at("comparison"), true);
    ASSERT_FALSE(summary.at("graphs").empty());
    const nlohmann::json& spectrum = summary.at("graphs").at(0);
    EXPECT_EQ(spectrum.at("role"), "spectrum");
    std::set<std::string> names;
    for (const auto& trace : spectrum.at("traces"))
        names.insert(trace.at("name").get<std::string>());
    // Each trace name joins its place word with the file name alone, without its folder.
    EXPECT_EQ(names, (std::set<std::string>{"Here(first): a.wav", "There(second): b.wav"}));
    EXPECT_TRUE(std::filesystem::exists(folder / "cmp" / "slot-0.png"));

    // View options narrow the comparison as they narrow an analysis; --out alone leaves
    // the summary in the folder.
    const CliRun narrow = RunCli(folder, "compare " + a + " " + b + " --width 20 --centre 0.01 --out " +
                                             (folder / "narrow").string());
    ASSERT_EQ(narrow.code, 0) << narrow.err;
    // With --out and no --json, the summary is read from summary.json inside the out folder.
    const nlohmann::json narrowed = ReadSummary(folder / "narrow" / "summary.json");
    ASSERT_TRUE(narrowed.is_object());
    const nlohmann::json& x = narrowed.at("graphs").at(0).at("traces").at(0).at("x");
    ASSERT_FALSE(x.empty());
    // Only the first and last x are checked; they bound every x when the values ascend.
    EXPECT_GE(x.front().get<double>(), 0.0) << "kHz: 10 kHz +- 10 kHz";
    EXPECT_LE(x.back().get<double>(), 20.0);
}

TEST(CliGenerate, RandomStationsAreAddedAndTheSameSettingsMakeTheSameFile)
{
    TempFolder folder;
    std::map<int, std::string> files;
    // Zero, 3 and 11 random stations each give a different file.
    for (int stations : {0, 3, 11}) {
        const std::string wav = (folder / ("cw" + std::to_string(stations) + ".wav")).string();
        ASSERT_EQ(RunCli(folder, "generate " + wav + " --sample-rate-khz 200 --cw-random " + std::to_string(stations)).code, 0);
        files[stations] = ReadWholeFile(wav);
    }
    EXPECT_NE(files[0], files[3]);
    EXPECT_NE(files[3], files[11]);
    const std::string again = (folder / "again.wav").string();
    ASSERT_EQ(RunCli(folder, "generate " + again + " --sample-rate-khz 200 --cw-random 3").code, 0);
    // The same count again gives byte-identical output, so the random stations depend only on the
    // settings.
    EXPECT_EQ(ReadWholeFile(again), files[3]);
}

TEST(CliAnalyze, ImagesNeedNoDisplayWhateverThePlatformVariableSays)
{
    TempFolder folder;
    const std::string wav = (folder / "a.wav").string();
    ASSERT_EQ(RunCli(folder, "generate " + wav + " --sample-rate-khz 200").code, 0);
    // This first run, in the test's own environment, must succeed before the run without a display
    // is tried.
    const CliRun run = RunCli(folder, "analyze " + wav + " --out " + (folder / "r").string());
    ASSERT_EQ(run.code, 0) << run.err;
    // xcb without a display makes Qt abort when it is asked for it.
    const std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb ";
    // Runs the CLI through the shell with no display variables and the xcb platform forced; output
    // is discarded, so only the exit status and the files written count.
    const int status = std::system((env + QUORVANE_CLI + " analyze " + wav + " --out " + (folder / "x").string() +
                                    " >/dev/null 2>&1").c_str());
    // std::system returns a wait status: WIFEXITED is false if the CLI ended by a signal, such as
    // an abort.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(std::filesystem::exists(folder / "x" / "slot-0.png"));
    EXPECT_TRUE(std::filesystem::exists(folder / "x" / "summary.json"));
}
