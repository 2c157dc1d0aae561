/*
 * Checks how FindAndLoad picks a calibration .csv for a recording and loads it. It looks beside
 * the recording and in a "calibration" subfolder, and it prefers the file named after the
 * recording over a single default. Each case builds a temporary folder and seeds the table with a
 * marker point. It then names the recording, captures the trace and compares three things: the
 * returned count, the console text and the resulting points. The expected console text is put
 * together from the search lines below, followed by the loader's own report.
 */
#include "calibration/CalibrationTable.h"
#include "platform/Trace.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// These search-phase lines are compared verbatim, so they must match the loader's text character
// for character.
const std::string BESIDE = "Looking for .csv files in the same folder as the wav file\n";
const std::string SUBFOLDER = "Found some .csv files in the calibration subfolder\n";
const std::string NONE = "No suitable calibration file found\n";

// Line printed when the chosen file's stem equals the recording's name.
std::string Matches(const std::string& file)
{
    return "TargetName = " + file + " Matches wanted wav file name\n";
}

// Line printed when the chosen file is a .csv that no recording in the folder claims.
std::string Default(const std::string& file)
{
    return "TargetName = " + file + " is non specific default\n";
}

// Every curve file holds the single point (1e6, its number), so the loaded value tells
// which file was chosen.
std::string Curve(int number)
{
    return "1e6," + std::to_string(number) + "\n";
}

// What LoadCsv prints for a Curve(number) file: Curve(2) is "1e6,2", which reports as "Freq =
// 1000000.000000, Val = 2.000000", then one line loaded, none skipped, and a blank line.
std::string LoadedLines(int number)
{
    return "Freq = 1000000.000000, Val = " + std::to_string(number) + ".000000\nlines loaded= 1, lines skipped= 0\n\n";
}

} // namespace

TEST(FindAndLoad, ChoosesTheRecordingsOwnFileOrTheOnlyDefault)
{
    // Base layout: two recordings, rec1's own curve (1) and one unclaimed default (2).
    const std::vector<std::pair<std::string, std::string>> pair = {
        {"rec1.wav", ""}, {"rec2.wav", ""}, {"rec1.csv", Curve(1)}, {"general.csv", Curve(2)}};
    // Puts the base layout in front of the extra files a case adds.
    auto with = [&](std::vector<std::pair<std::string, std::string>> more) {
        more.insert(more.begin(), pair.begin(), pair.end());
        return more;
    };
    // rec2.csv is claimed by rec2.wav, so it is no default for rec1. A rec3.wav inside the
    // subfolder does not claim rec3.csv. A .vew file or a directory named dir.csv does not make
    // the subfolder count. Rec1.csv differs from rec1 in case, so it is a default, and rec1.CSV is
    // no .csv at all.
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        const char* recording;
        std::string search; // the console lines before the loader's
        // Number of the Curve file expected to be loaded, or nullopt when nothing may be loaded.
        std::optional<int> chosen;
    } cases[] = {
        {"own file", pair, "rec1.wav", BESIDE + Matches("rec1.csv"), 1},
        {"single default", pair, "rec2.wav", BESIDE + Default("general.csv"), 2},
        {"two defaults are ambiguous", with({{"other.csv", Curve(3)}}), "rec2.wav",
         BESIDE + "Found multiple (2) suitable calibration files!\n", std::nullopt},
        {"own file among several defaults", with({{"other.csv", Curve(3)}}), "rec1.wav", BESIDE + Matches("rec1.csv"), 1},
        {"another recording's file is no default", {{"rec1.wav", ""}, {"rec2.wav", ""}, {"rec2.csv", Curve(2)}}, "rec1.wav",
         BESIDE + NONE, std::nullopt},
        {"no curve at all", {{"rec1.wav", ""}}, "rec1.wav", BESIDE + NONE, std::nullopt},
        {"subfolder takes over", {{"rec1.wav", ""}, {"rec1.csv", Curve(1)}, {"calibration/general.csv", Curve(2)}},
         "rec1.wav", SUBFOLDER + Default("general.csv"), 2},
        {"own file in the subfolder",
         {{"rec1.wav", ""}, {"calibration/general.csv", Curve(2)}, {"calibration/rec1.csv", Curve(4)}}, "rec1.wav",
         SUBFOLDER + Matches("rec1.csv"), 4},
        {"recordings are looked up beside, not in the subfolder",
         {{"rec1.wav", ""}, {"rec2.wav", ""}, {"calibration/rec2.csv", Curve(2)}, {"calibration/rec3.wav", ""},
          {"calibration/rec3.csv", Curve(3)}},
         "rec1.wav", SUBFOLDER + Default("rec3.csv"), 3},
        {"a subfolder without .csv files is passed over",
         {{"rec1.wav", ""}, {"rec1.csv", Curve(1)}, {"calibration/rec1.vew", Curve(5)}, {"calibration/dir.csv/x", ""}},
         "rec1.wav", BESIDE + Matches("rec1.csv"), 1},
        {"names compare case-sensitively", {{"rec1.wav", ""}, {"Rec1.csv", Curve(6)}, {"rec1.CSV", Curve(7)}}, "rec1.wav",
         BESIDE + Default("Rec1.csv"), 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        for (const auto& [file, text] : c.files)
            folder.Write(file, text);
        CalibrationTable table;
        table.SetPoints({{42.0, 42.0}});
        table.SetRecording(c.recording, (folder / c.recording).string());
        // Captured only after setup, so only FindAndLoad's output is compared.
        TraceCapture capture;
        const int loaded = table.FindAndLoad();
        if (c.chosen) {
            EXPECT_EQ(loaded, 1);
            // The search lines come first, then exactly one loader report for the chosen file.
            EXPECT_EQ(capture.Text(), c.search + LoadedLines(*c.chosen));
            EXPECT_EQ(table.Points(), (std::map<double, double>{{1e6, *c.chosen}}));
        } else {
            EXPECT_EQ(loaded, 0);
            EXPECT_EQ(capture.Text(), c.search);
            EXPECT_EQ(table.Points(), (std::map<double, double>{{42.0, 42.0}}));
        }
    }
}

TEST(FindAndLoad, ChosenFileWithoutDataLoadsNothing)
{
    TempFolder folder;
    folder.Write("rec1.wav", "");
    // A header-only file is still the chosen file, but its single line counts as skipped and the
    // result is 0.
    folder.Write("rec1.csv", "Frequency,Level\n");
    CalibrationTable table;
    table.SetRecording("rec1.wav", (folder / "rec1.wav").string());
    TraceCapture capture;
    EXPECT_EQ(table.FindAndLoad(), 0);
    EXPECT_EQ(capture.Text(), BESIDE + Matches("rec1.csv") + "lines loaded= 0, lines skipped= 1\n\n");
}

TEST(FindAndLoad, TableWithoutRecordingSearchesNothing)
{
    // No SetRecording, so there is no folder to search: nothing is printed and the marker point
    // survives.
    CalibrationTable table;
    table.SetPoints({{1.0, 2.0}});
    TraceCapture capture;
    EXPECT_EQ(table.FindAndLoad(), 0);
    EXPECT_EQ(capture.Text(), "");
    EXPECT_EQ(table.Points().size(), 1u);
}
