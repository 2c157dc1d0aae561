#include "SymbolTestSupport.h"

#include "generator/VdslGenerator.h"
#include "platform/Trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The "steps of" figure of each "Max signal of ..." line.
std::vector<double> SweptSteps(const std::string& console)
{
    std::vector<double> steps;
    for (const std::string& line : LinesStartingWith(console, "Max signal of")) {
        const size_t at = line.find("steps of");
        steps.push_back(std::stod(line.substr(at + 9)));
    }
    return steps;
}

// True when `line` is exactly what `format` prints for the `count` numbers read back from
// it: every field has its width, sign and decimals.
bool Reprints(const std::string& line, const char* format, int count)
{
    std::string scan = format;
    for (const char* field : {"%7.3f", "%+6.2f", "%6.2f", "%4.1f", "%.0f"})
        for (size_t at; (at = scan.find(field)) != std::string::npos;)
            scan.replace(at, std::strlen(field), "%lf");
    double v[4] = {};
    if (std::sscanf(line.c_str(), scan.c_str(), &v[0], &v[1], &v[2], &v[3]) != count)
        return false;
    char printed[200];
    std::snprintf(printed, sizeof printed, format, v[0], v[1], v[2], v[3]);
    return line == printed;
}

// Distance between two positions on a circle of the given length.
double AroundTheFold(double a, double b, double length)
{
    const double d = std::fmod(std::fabs(a - b), length);
    return std::min(d, length - d);
}

} // namespace

// Cyclic extension of 50 samples: a rate step of 5e-5 moves the plateau by half an
// extension over 500000 samples.
TEST(PpmSweep, PlanKeepsPointsWithinElevenAndMaxPoints)
{
    struct Case {
        double range;
        int usable;
        int points;
        int corLength;
        bool limited;
        const char* console;
    };
    for (const Case& c : {
             Case{0.10001, 30000000, 4000, 500000, false, "WARNING 4001 *points needed but MAX_POINTS is 4000\n"},
             Case{0.09999, 30000000, 4000, 500000, false, ""},
             Case{2.6e-4, 30000000, 11, 500000, false, ""},
             Case{2.4e-4, 30000000, 11, 520833, false, ""},
             Case{25e-6, 2600000, 11, 2600000, false, ""},
             Case{25e-6, 2400000, 11, 2400000, true, "\nWARNING: Accuracy is limited by file length\n\n"},
             Case{25e-6, 0, 11, 0, true, "\nWARNING: Accuracy is limited by file length\n\n"},
         }) {
        SCOPED_TRACE(c.range);
        SymbolAnalysis analysis(0, 640.0, ChannelSpan(), 0.0);
        ASSERT_TRUE(analysis.SetCyclicExtension(5));
        ASSERT_EQ(analysis.Geometry().m_ceWidth, 50.0);
        int points = 0;
        int corLength = 0;
        double step = 0.0;
        TraceCapture console;
        EXPECT_EQ(analysis.PlanSweep(c.range, c.usable, points, step, corLength), c.limited);
        EXPECT_EQ(console.Text(), c.console);
        EXPECT_EQ(points, c.points);
        EXPECT_DOUBLE_EQ(step, c.range / ((c.points - 1) * 0.5));
        EXPECT_EQ(corLength, std::max(c.corLength, 0));
    }
}

TEST(PpmSweep, AlignmentsAcrossTheWrapAverageTheShortWayRound)
{
    const double symRepeat = 500.01;
    const double irepeat = 500;
    struct Case {
        double first, second, expected;
    };
    for (const Case& c : {Case{100, 120, 110}, Case{120, 100, 110}, Case{0, 0, 0},
                          Case{10, irepeat - 10, 0}, Case{irepeat - 10, 10, 0}, Case{3, 497, 0},
                          Case{240, 260, 250}, Case{1, 499, 0}, Case{100, 400, 0}}) {
        const double a = CombineAlignments(c.first, c.second, symRepeat);
        EXPECT_LT(AroundTheFold(a, c.expected, symRepeat), 0.01) << c.first << " and " << c.second << " gave " << a;
        EXPECT_GE(a, 0.0);
        EXPECT_LT(a, symRepeat);
    }
}

// Passes whose step would not shrink below 70 % of the last swept one are skipped, except
// pass 1; only pass 0 draws, so each channel's trace spans the whole requested range.
TEST(PpmSweep, RefinementSkipsPassesThatWouldNotNarrowTheStep)
{
    DmtRecipe spec;
    spec.samples = 1000000;
    AnalysisUnderTest run(spec);
    ASSERT_TRUE(run->SetCyclicExtension(5));
    ASSERT_TRUE(run->Derotate(0.0));
    TraceCapture console;
    run.Sweep(700.0, 100.0);
    const std::string& text = console.Text();

    EXPECT_EQ(text.rfind("\nThe usable UPSAMPLED wave is 1000K points per channel\n", 0), 0u) << text;
    const std::vector<double> steps = SweptSteps(text);
    ASSERT_EQ(steps.size(), 8u) << text; // four passes on each channel
    for (size_t channel = 0; channel < 2; ++channel) {
        const double* passes = &steps[channel * 4];
        EXPECT_EQ(passes[1], passes[0]);
        for (size_t i = 2; i < 4; ++i)
            EXPECT_LT(passes[i], 0.7 * passes[i - 1]) << i;
    }
    const auto lines = LinesStartingWith(text, "Max signal of");
    for (const std::string& line : lines)
        EXPECT_TRUE(Reprints(line, "Max signal of %7.3f occurs at %+6.2f ppm (steps of %+6.2f ppm sweep+-%6.2f)", 4))
            << line;
    for (const std::string& line : LinesStartingWith(text, "Channel "))
        EXPECT_TRUE(Reprints(line, "Channel %.0f Max signal of %7.3f occurs at %+6.2f ppm alignment %4.1f", 4)) << line;
    EXPECT_TRUE(console.Contains("\n\nSTOP refining as the accuracy has reached the limit for the file length\n\n"));
    EXPECT_NE(lines[0].find("sweep+-700.00)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("sweep+-350.00)"), std::string::npos) << lines[1];
    EXPECT_EQ(LinesStartingWith(text, "STOP refining").size(), 2u);
    EXPECT_EQ(LinesStartingWith(text, "Channel 0 Max signal of").size(), 1u);
    EXPECT_EQ(LinesStartingWith(text, "Channel 1 Max signal of").size(), 1u);

    ASSERT_EQ(run.sweep.m_traceCount, 2);
    for (int t = 0; t < 2; ++t) {
        const GraphTrace& trace = *run.sweep.m_traces[t];
        EXPECT_EQ(trace.m_name, t == 0 ? "Ch0 +- 700ppm Sweep" : "Ch1 +- 700ppm Sweep");
        EXPECT_NEAR(trace.m_x[0], 100.0 - 700.0, 1e-6);
        EXPECT_NEAR(trace.m_x[trace.m_count - 1], 100.0 + 700.0, 1e-6);
        EXPECT_EQ(*std::max_element(trace.m_y.get(), trace.m_y.get() + trace.m_count), 100.0);
    }
    EXPECT_EQ(run.sweep.m_yFormat, "%g%%");
}

TEST(PpmSweep, MarksWhereThePlateauBelongs)
{
    DmtRecipe spec;
    spec.samples = 200000;
    spec.sampleRate = 640 * spec.spacing; // 640-sample symbols: ce 5 is 50 samples
    AnalysisUnderTest run(spec);
    ASSERT_TRUE(run->SetCyclicExtension(5));
    ASSERT_TRUE(run->Derotate(0.0));
    run.Sweep(25.0, 0.0);
    const double h = 50.0 / 690.0 * 180;
    const Rgb black{0, 0, 0}, blue{0, 0, 255};
    struct Marker {
        double x;
        Rgb colour;
        bool tickOnly;
    };
    const Marker expected[] = {{0, black, false}, {360, black, false}, {h, blue, true},
                               {-h, blue, true},  {h + 360, blue, true}, {360 - h, blue, true}};
    ASSERT_EQ(run.ce.m_markerCount, 6);
    for (int m = 0; m < 6; ++m) {
        EXPECT_DOUBLE_EQ(run.ce.m_markerX[m], expected[m].x) << m;
        EXPECT_EQ(run.ce.m_markerColour[m], expected[m].colour) << m;
        EXPECT_EQ(run.ce.m_markerTickOnly[m], expected[m].tickOnly) << m;
    }
}

// A range that needs more than MAX_POINTS trial rates sweeps MAX_POINTS of them.
TEST(PpmSweep, WideRangeSweepsMaxPoints)
{
    DmtRecipe spec;
    spec.samples = 100000;
    spec.cyclicExtension = 2;
    AnalysisUnderTest run(spec);
    ASSERT_TRUE(run->SetCyclicExtension(2));
    ASSERT_TRUE(run->Derotate(0.0));
    TraceCapture console;
    run.Sweep(30001.0, 0.0); // 0.138 points per ppm
    EXPECT_TRUE(console.Contains("WARNING 4141 *points needed but MAX_POINTS is 4000\n")) << console.Text();
    ASSERT_EQ(run.sweep.m_traceCount, 2);
    EXPECT_EQ(run.sweep.m_traces[0]->m_count, SymbolAnalysis::MAX_POINTS);
    EXPECT_EQ(run.sweep.m_traces[0]->m_name, "Ch0 +-30001ppm Sweep");
}

// The fixture's recorder runs fast or slow by a known amount; the sweep finds it within a
// fraction of a ppm, and the plateau lands between the markers.
TEST(PpmSweep, RunFindsTheRecordingsRateError)
{
    for (const double ppm : {7.3, -12.6, 0.4, 21.0}) {
        SCOPED_TRACE(ppm);
        DmtRecipe spec;
        // What limits the accuracy is the recording's duration (the plateau may drift by
        // the part of the extension the peak window leaves free): 4 s at 500 kS/s.
        spec.samples = 2000000;
        spec.sampleRate = 500000.0;
        spec.cyclicExtension = 2;
        spec.ppm = ppm;
        spec.otherAmplitude = 4000;
        spec.seed = 7;
        AnalysisUnderTest run(spec);
        TraceCapture console;
        ASSERT_TRUE(run.Run(2, 0, nullptr, 25.0, 0.0));
        EXPECT_NEAR(run.rate.m_pickedPpm, ppm, 0.5) << console.Text();
        EXPECT_EQ(run.outcome.m_figures.m_ppm, run.rate.m_pickedPpm);
        EXPECT_TRUE(run.outcome.m_figures.m_ppmFromSweep);
        EXPECT_TRUE(run.outcome.m_figures.m_realign);

        // The cyclic-extension graph: its peak inside the blue ticks at 0 (or 360) degrees,
        // and the plateau well above the rest of the fold.
        ASSERT_EQ(run.ce.m_markerCount, 6);
        const double h = run.ce.m_markerX[2];
        const GraphTrace& fold = *run.ce.m_traces[0];
        const int top = static_cast<int>(std::max_element(fold.m_y.get(), fold.m_y.get() + fold.m_count) - fold.m_y.get());
        EXPECT_LE(AroundTheFold(fold.m_x[top], 0.0, 360.0), h) << fold.m_x[top];
        double inside = 0.0, outside = 0.0;
        int insideCount = 0, outsideCount = 0;
        for (int j = 0; j < fold.m_count; ++j) {
            const double distance = AroundTheFold(fold.m_x[j], 0.0, 360.0);
            if (distance < 0.7 * h) {
                inside += fold.m_y[j];
                ++insideCount;
            } else if (distance > 1.5 * h) {
                outside += std::fabs(fold.m_y[j]);
                ++outsideCount;
            }
        }
        EXPECT_GT(inside / insideCount, 80.0);
        EXPECT_LT(outside / outsideCount, 10.0);
        EXPECT_TRUE(console.Contains("Channel 1 Max signal of")) << console.Text();
    }
}

TEST(PpmSweep, RangeBelowHalfAPpmSkipsTheSweep)
{
    struct Case {
        double range;
        bool swept;
    };
    for (const Case& c : {Case{0.4, false}, Case{0.5, true}}) {
        DmtRecipe spec;
        spec.samples = 300000;
        spec.ppm = 40.0;
        AnalysisUnderTest run(spec);
        TraceCapture console;
        ASSERT_TRUE(run.Run(5, 0, nullptr, c.range, 3.0));
        EXPECT_EQ(console.Contains("\nThe usable UPSAMPLED wave is"), c.swept) << c.range;
        EXPECT_EQ(run.sweep.m_traceCount, c.swept ? 2 : 0) << c.range;
        EXPECT_EQ(run.rate.m_pickedPpm != 0.0, c.swept) << c.range; // without a sweep m_ppm keeps its 0
        EXPECT_EQ(run.outcome.m_figures.m_ppmFromSweep, c.swept) << c.range;
    }
}

// The same with a recording from the program's own generator.
TEST(PpmSweep, RunFindsTheGeneratorsRateError)
{
    const double ppm = -5.2;
    Channels channels;
    {
        TraceCapture quiet;
        ASSERT_TRUE(GenerateVdsl(2000000, channels, 500000.0, 2, 4312.5 * (1 + ppm / 1e6), 2.0, 8000.0, 8000.0));
    }
    AnalysisUnderTest run(std::move(channels), 2, 500000.0 / 4312.5);
    TraceCapture console;
    ASSERT_TRUE(run.Run(2, 0, nullptr, 25.0, 0.0));
    EXPECT_NEAR(run.rate.m_pickedPpm, ppm, 0.5) << console.Text();
    ASSERT_TRUE(run.outcome.m_figures.m_sharePercent);
    EXPECT_NEAR(*run.outcome.m_figures.m_sharePercent, 50.0, 5.0); // equal peaks: half the power
}
