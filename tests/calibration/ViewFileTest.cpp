/*
 * Checks SaveViewFile and LoadViewFile, which write and read <recording
 * folder>/calibration/<name>.vew. The tests cover creating the subfolder, formatting values to ten
 * significant digits, the round trip and refusing to work without a folder. They also cover names
 * that would leave the subfolder, keeping the old file when a write fails, replacing a link
 * planted at the ".tmp" name, and that a .vew is never taken for a calibration .csv. The fixture
 * puts the recording in <temp>/recs, and Tree snapshots the whole temporary folder so a test can
 * compare it before and after.
 */
#include "calibration/CalibrationTable.h"
#include "platform/Trace.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <sys/resource.h>

using std::string_literals::operator""s;
namespace fs = std::filesystem;

namespace {

const std::string MISSING = "calibration folder missing\n";

// A recording rec1.wav in <temp>/recs, so that <temp> itself is outside its folders.
class ViewFile : public ::testing::Test {
protected:
    ViewFile()
    {
        // The recording must exist so that its folder exists for the calibration subfolder.
        m_temp.Write("recs/rec1.wav", "");
        m_table.SetRecording("rec1.wav", (RecordingFolder() / "rec1.wav").string());
    }

    fs::path RecordingFolder() const { return m_temp / "recs"; }
    fs::path ViewPath() const { return RecordingFolder() / "calibration" / "rec1.vew"; }

    // Every entry below the temporary folder with its content, links as their target.
    std::set<std::string> Tree() const
    {
        std::set<std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(m_temp.Path())) {
            std::string line = fs::relative(entry.path(), m_temp.Path()).string();
            // Links are listed by their target and never read through, so a write through a
            // planted link would show up.
            if (entry.is_symlink())
                line += " -> " + fs::read_symlink(entry.path()).string();
            else if (entry.is_regular_file())
                line += ": " + ReadWholeFile(entry.path());
            entries.insert(line);
        }
        return entries;
    }

    // Declared first, so it is built before and destroyed after the folder and table, and catches
    // their output too.
    TraceCapture m_quiet; // lines a test does not look at stay off the test log
    TempFolder m_temp;
    CalibrationTable m_table;
};

// Lowers the largest file this process may write, so a write fails part of the way.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
        // process.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Only the soft limit is lowered, so the destructor may raise it back.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = SIG_DFL;
};

} // namespace

TEST_F(ViewFile, SaveCreatesTheSubfolderAndWritesTenDigitLines)
{
    // Written in ascending frequency order with %.10g-style text: 1234567890123.456 becomes
    // "1.23456789e+12".
    m_table.SetPoints({{1e6, -2.5}, {0.5, 1e-12}, {1234567890123.456, 0.1}});
    {
        TraceCapture capture;
        m_table.SaveViewFile();
        EXPECT_EQ(capture.Text(), MISSING);
    }
    EXPECT_EQ(ReadWholeFile(ViewPath()), "0.5,1e-12\n1000000,-2.5\n1.23456789e+12,0.1\n");

    m_table.SetPoints({{2e6, 3.0}});
    TraceCapture capture;
    m_table.SaveViewFile();
    EXPECT_EQ(capture.Text(), "");
    EXPECT_EQ(ReadWholeFile(ViewPath()), "2000000,3\n");
    // No ".tmp" file or other entry remains after a save.
    EXPECT_EQ(Tree(), (std::set<std::string>{"recs", "recs/rec1.wav: ", "recs/calibration", "recs/calibration/rec1.vew: 2000000,3\n"}));
}

TEST_F(ViewFile, EmptyCurveSavesAnEmptyFileAndLoadsEmpty)
{
    m_table.SaveViewFile();
    ASSERT_TRUE(fs::is_regular_file(ViewPath()));
    EXPECT_EQ(ReadWholeFile(ViewPath()), "");
    m_table.SetPoints({{1.0, 1.0}});
    TraceCapture capture;
    EXPECT_EQ(m_table.LoadViewFile(), 0);
    EXPECT_EQ(capture.Text(), "lines loaded= 0, lines skipped= 0\n\n");
    EXPECT_TRUE(m_table.Points().empty());
}

TEST_F(ViewFile, MissingFileLoadsAsAnEmptyCurve)
{
    m_table.SetPoints({{1.0, 1.0}});
    m_table.Interpolate(2.0);
    TraceCapture capture;
    EXPECT_EQ(m_table.LoadViewFile(), 0);
    EXPECT_EQ(capture.Text(), "lines loaded= 0, lines skipped= 0\n\n");
    EXPECT_EQ(m_table.Interpolate(2.0), 0.0);
}

TEST_F(ViewFile, SaveThenLoadRestoresTheCurveToTenDigits)
{
    m_table.SetPoints({{1.0 / 3.0, -2.0 / 3.0}, {3141592.653589793, 12.345678901234}, {87654321.123456789, -0.000123456789012}, {1e6, 0.0}});
    m_table.SaveViewFile();
    CalibrationTable loaded;
    loaded.SetRecording("rec1.wav", (RecordingFolder() / "rec1.wav").string());
    TraceCapture capture;
    ASSERT_EQ(loaded.LoadViewFile(), 4);
    EXPECT_TRUE(capture.Text().ends_with("lines loaded= 4, lines skipped= 0\n\n"));
    // Mimics the saved precision: format to ten significant digits, then parse back.
    const auto rounded = [](double x) {
        char text[32];
        std::snprintf(text, sizeof text, "%.10g", x);
        return std::strtod(text, nullptr);
    };
    std::map<double, double> expected;
    for (const auto& [frequency, value] : m_table.Points())
        expected[rounded(frequency)] = rounded(value);
    EXPECT_EQ(loaded.Points(), expected);
}

TEST_F(ViewFile, TableWithoutRecordingNeitherSavesNorLoads)
{
    const fs::path previous = fs::current_path();
    // The working folder is moved into the temporary folder, so a save relative to it without a
    // folder would appear in Tree.
    fs::current_path(m_temp.Path());
    const std::set<std::string> before = Tree();
    CalibrationTable table;
    table.SetPoints({{1.0, 2.0}});
    table.m_targetName = "rec1";
    TraceCapture capture;
    table.SaveViewFile();
    EXPECT_EQ(table.LoadViewFile(), 0);
    fs::current_path(previous);
    EXPECT_EQ(capture.Text(), "");
    EXPECT_EQ(table.Points().size(), 1u);
    EXPECT_EQ(Tree(), before);
}

TEST_F(ViewFile, NamesCannotSteerTheFileOutTheCalibrationFolder)
{
    const struct {
        std::string name;
        bool allowed;
    } cases[] = {
        {"../escape", false}, {"../../escape", false}, {"a/b", false}, {"/tmp/abs", false}, {"x.csv\0"s, false},
        {"..", true},         {".", true},             {"a\\b", true}, {"", true},         {" spaced name", true},
    };
    // A name with a separator, an absolute path or an embedded NUL must write and read nothing.
    // ".." is allowed because "..." + "vew" forms the plain file name "...vew", and a backslash is
    // an ordinary character on this platform.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the subfolder, so the snapshot excludes files written by
        // earlier cases.
        fs::remove_all(RecordingFolder() / "calibration");
        const std::set<std::string> before = Tree();
        m_table.m_targetName = c.name;
        m_table.SetPoints({{1.0, 2.0}});
        m_table.SaveViewFile();
        if (!c.allowed) {
            EXPECT_EQ(Tree(), before);
            EXPECT_EQ(m_table.LoadViewFile(), 0);
            EXPECT_EQ(m_table.Points().size(), 1u);
            continue;
        }
        const fs::path written = RecordingFolder() / "calibration" / (c.name + ".vew");
        EXPECT_EQ(ReadWholeFile(written), "1,2\n");
        m_table.RemoveAllPoints();
        EXPECT_EQ(m_table.LoadViewFile(), 1);
    }
}

TEST_F(ViewFile, FailedWriteLeavesThePreviousFileWhole)
{
    m_temp.Write("recs/calibration/rec1.vew", "1,2\n");
    std::map<double, double> points;
    // 2000 lines of roughly twenty bytes are far more than the 4096-byte limit, so the write fails
    // partway.
    for (int i = 0; i < 2000; ++i)
        points[1e6 + i * 1234.5678] = i * 0.001234567;
    m_table.SetPoints(std::move(points));
    const std::set<std::string> before = Tree();
    {
        FileSizeLimit limit(4096);
        m_table.SaveViewFile();
    }
    // An unchanged tree means the old "1,2" file is whole and no partial temporary file is left.
    EXPECT_EQ(Tree(), before);
}

TEST_F(ViewFile, PlantedLinkAtTheTemporaryNameIsReplacedNotFollowed)
{
    const fs::path victim = m_temp.Write("victim.txt", "keep");
    m_temp.Write("recs/calibration/old.csv", "1,1\n");
    // A link at the temporary name points outside; saving must neither write the victim nor leave
    // the link behind.
    fs::create_symlink(victim, RecordingFolder() / "calibration" / "rec1.vew.tmp");
    m_table.SetPoints({{5.0, 6.0}});
    m_table.SaveViewFile();
    EXPECT_EQ(ReadWholeFile(victim), "keep");
    EXPECT_EQ(ReadWholeFile(ViewPath()), "5,6\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(RecordingFolder() / "calibration" / "rec1.vew.tmp")));
}

TEST_F(ViewFile, SavedViewFileIsNoCalibrationCsv)
{
    m_table.SetPoints({{5.0, 6.0}});
    m_table.SaveViewFile();
    CalibrationTable response;
    response.SetRecording("rec1.wav", (RecordingFolder() / "rec1.wav").string());
    TraceCapture capture;
    EXPECT_EQ(response.FindAndLoad(), 0);
    // The subfolder holds only a .vew, so it is passed over and the search falls back to the
    // recording's own folder.
    EXPECT_EQ(capture.Text(), "Looking for .csv files in the same folder as the wav file\nNo suitable calibration file found\n");
}
