#include "FilterTestSupport.h"

#include "platform/Trace.h"
#include "platform/WorkerPool.h"
#include "symbol/CeCorrelator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The correlator's rules written out sample by sample, with the position advanced by
// repeated addition. at() makes any read outside a channel fail the test. The steps used
// below are binary fractions, so repeated addition is exact and both must agree bit for bit.
struct Reference {
    std::vector<double> store;
    int rowSymbols = 0;
    int rows = 0;
    int symbols = 0;
    double position = 0.0;
};

int64_t ReferenceEnd(const std::vector<int16_t>& b, unsigned bins, int start, int length, int offset, double step)
{
    // Enough room after the last symbol's start for a whole symbol of bins / step samples.
    const int64_t margin =
        std::max(static_cast<int64_t>(bins * step), static_cast<int64_t>(std::ceil(bins / step)));
    return std::min(static_cast<int64_t>(b.size()) - margin - offset - 2, static_cast<int64_t>(start) + length);
}

Reference ReferenceAccumulate(const std::vector<int16_t>& a, const std::vector<int16_t>& b, unsigned bins, int start,
                              int length, int offset, double step)
{
    Reference ref;
    const int64_t end = ReferenceEnd(b, bins, start, length, offset, step);
    ref.rowSymbols = static_cast<int>(std::sqrt(static_cast<double>(end - start) / (bins * step)));
    if (end <= start || ref.rowSymbols < 1)
        return ref;
    const auto capacity = static_cast<int64_t>(static_cast<double>(end - start) / step / ref.rowSymbols);
    ref.store.assign(static_cast<size_t>(capacity), 0.0);
    size_t row = 0;
    int k = 0;
    for (int64_t n = start;;) {
        const float product = static_cast<float>(a.at(static_cast<size_t>(n))) *
                              static_cast<float>(b.at(static_cast<size_t>(n + offset)));
        ref.store.at(row + static_cast<size_t>(ref.position)) += product;
        ++n;
        ref.position += step;
        if (ref.position >= bins) {
            ++k;
            ref.position -= bins;
            if (k >= ref.rowSymbols) {
                ++ref.rows;
                row += bins;
                if (static_cast<int64_t>(ref.rows + 1) * bins > capacity)
                    break;
                k = 0;
            }
            if (n >= end)
                break;
        }
    }
    return ref;
}

Reference ReferenceFoldOnce(const std::vector<int16_t>& a, const std::vector<int16_t>& b, unsigned bins, int start,
                            int length, int offset, double position, double step)
{
    Reference ref;
    ref.store.assign(bins, 0.0);
    ref.position = position;
    const int64_t end = ReferenceEnd(b, bins, start, length, offset, step);
    if (end <= start)
        return ref;
    for (int64_t n = start;;) {
        const float product = static_cast<float>(a.at(static_cast<size_t>(n))) *
                              static_cast<float>(b.at(static_cast<size_t>(n + offset)));
        ref.store.at(static_cast<size_t>(ref.position)) += product;
        ++n;
        ref.position += step;
        if (ref.position >= bins) {
            ++ref.symbols;
            ref.position -= bins;
            if (n >= end)
                break;
        }
    }
    return ref;
}

// A fold from `position` at `step`, of a[start ..] (at most `length` samples) times b read
// `offset` samples on; the reference starts at reducedStart, the position reduced into the
// fold.
struct FoldCase {
    unsigned bins;
    double position;
    double step;
    int start;
    int length;
    int offset;
    double reducedStart;
    const char* what;
};

// Long folds and the rows of the store are shared out over the worker threads: every
// case runs on one thread and on several, splitting the symbols differently.
constexpr int THREAD_COUNTS[] = {1, 2, 3, 8};

class WorkerThreadsSetTo {
public:
    explicit WorkerThreadsSetTo(int threads) { SetWorkerThreads(threads); }
    ~WorkerThreadsSetTo() { SetWorkerThreads(m_before); }
    WorkerThreadsSetTo(const WorkerThreadsSetTo&) = delete;
    WorkerThreadsSetTo& operator=(const WorkerThreadsSetTo&) = delete;

private:
    const int m_before = WorkerThreads();
};

std::unique_ptr<CeCorrelator> Correlator(unsigned bins)
{
    auto correlator = CeCorrelator::Create(bins);
    EXPECT_NE(correlator, nullptr);
    return correlator;
}

// A correlator whose row store holds the given rows (m_step 1).
std::unique_ptr<CeCorrelator> WithRows(const std::vector<std::vector<double>>& rows, int rowSymbols)
{
    auto correlator = Correlator(static_cast<unsigned>(rows[0].size()));
    const size_t bins = rows[0].size();
    correlator->m_rowData = std::make_unique<double[]>(rows.size() * bins);
    for (size_t r = 0; r < rows.size(); ++r)
        std::copy(rows[r].begin(), rows[r].end(), correlator->m_rowData.get() + r * bins);
    correlator->m_rows = static_cast<int>(rows.size());
    correlator->m_rowCapacity = static_cast<int64_t>(rows.size() * bins);
    correlator->m_rowSymbols = rowSymbols;
    correlator->m_step = 1.0;
    return correlator;
}

} // namespace

TEST(CeCorrelator, CreateRefusesBinCountsOutsideTheFold)
{
    TraceCapture console;
    EXPECT_EQ(CeCorrelator::Create(0), nullptr);
    EXPECT_EQ(CeCorrelator::Create(CeCorrelator::MAX_BINS + 1), nullptr);
    EXPECT_EQ(console.Text(), "Error: 0 correlator bins are outside 1 to 1048576\n"
                              "Error: 1048577 correlator bins are outside 1 to 1048576\n");
    const auto largest = CeCorrelator::Create(CeCorrelator::MAX_BINS);
    ASSERT_NE(largest, nullptr);
    EXPECT_EQ(largest->m_bins, CeCorrelator::MAX_BINS);
    EXPECT_EQ(largest->m_fold[CeCorrelator::MAX_BINS - 1], 0.0);
}

TEST(CeCorrelator, AccumulateMatchesTheSampleBySampleRule)
{
    struct Case {
        unsigned bins;
        double step;
        int start;
        int length;
        int offset;
        const char* what;
    };
    const std::vector<int16_t> a = RandomSamples(3001, 32767, 11);
    const std::vector<int16_t> b = RandomSamples(2950, 32767, 12);
    const auto channelA = MakeChannel(a);
    const auto channelB = MakeChannel(b);
    for (const Case& c : {Case{8, 1.0, 0, 1000, 3, "whole symbols, store limit"},
                          Case{7, 1.25, 5, 700, 0, "bins skipped by a fast step"},
                          Case{9, 0.75, 2, 100000, 4, "slow step up to the end of b"},
                          Case{5, 0.5, 1, 100000, -1, "every bin twice, negative offset"},
                          Case{13, 1.0, 0, 2900, 17, "odd bin count"}}) {
        SCOPED_TRACE(c.what);
        const Reference ref = ReferenceAccumulate(a, b, c.bins, c.start, c.length, c.offset, c.step);
        ASSERT_GT(ref.rows, 1);
        for (const int threads : THREAD_COUNTS) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            const WorkerThreadsSetTo set(threads);
            auto correlator = Correlator(c.bins);
            ASSERT_TRUE(correlator->Accumulate(*channelA, *channelB, c.start, c.length, c.offset, c.step));
            EXPECT_EQ(correlator->m_step, c.step);
            EXPECT_EQ(correlator->m_rowSymbols, ref.rowSymbols);
            EXPECT_EQ(correlator->m_rowCapacity, static_cast<int64_t>(ref.store.size()));
            ASSERT_EQ(correlator->m_rows, ref.rows);
            for (size_t i = 0; i < static_cast<size_t>(ref.rows) * c.bins; ++i)
                ASSERT_EQ(correlator->m_rowData[i], ref.store[i]) << "value " << i;
        }
    }
}

// Less than one extended symbol in range: nothing is stored and a fold of it holds nothing,
// so a peak search reports 0 rather than 0 / 0.
TEST(CeCorrelator, LessThanOneSymbolGivesNoRows)
{
    const auto a = MakeChannel(RandomSamples(300, 1000, 3));
    for (const int length : {0, 50, 99}) {
        auto correlator = Correlator(100);
        ASSERT_TRUE(correlator->Accumulate(*a, *a, 0, length, 0, 1.0));
        EXPECT_EQ(correlator->m_rowSymbols, 0);
        EXPECT_EQ(correlator->m_rows, 0);
        correlator->FoldRows(1.0);
        EXPECT_EQ(correlator->m_symbols, 0);
        double centre = -1.0;
        EXPECT_EQ(correlator->FindPeak(10, centre), 0.0);
        EXPECT_EQ(centre, 0.0);
    }
    // A channel too short for one symbol and its margin.
    auto correlator = Correlator(100);
    correlator->FoldOnce(*a, *a, 0, 300, 250, 0.0, 1.0);
    EXPECT_EQ(correlator->m_symbols, 0);
}

// Row r is read from bin int(0.5 + r * drift) on, wrapping; drift = (m_step - trial) * bins *
// rowSymbols, here 8 * 2 bins per unit of step.
TEST(CeCorrelator, FoldRowsShiftsEachRowByTheDrift)
{
    const std::vector<std::vector<double>> rows = {{0, 1, 2, 3, 4, 5, 6, 7},
                                                   {10, 11, 12, 13, 14, 15, 16, 17},
                                                   {20, 21, 22, 23, 24, 25, 26, 27}};
    struct Case {
        double drift;
        std::array<unsigned, 3> starts; // first bin read from each row
        const char* what;
    };
    for (const Case& c : {Case{0.0, {0, 0, 0}, "trial = accumulation step: no shift"},
                          Case{1.0, {0, 1, 2}, "one bin per row"},
                          Case{-1.0, {0, 7, 6}, "negative drift wraps backwards"},
                          Case{3.5, {0, 4, 7}, "fractional drift"},
                          Case{9.0, {0, 1, 2}, "drift beyond the bin count wraps"},
                          Case{-17.0, {0, 7, 6}, "large negative drift"}}) {
        SCOPED_TRACE(c.what);
        auto correlator = WithRows(rows, 2);
        correlator->FoldRows(1.0 - c.drift / 16);
        EXPECT_EQ(correlator->m_symbols, 6);
        for (unsigned j = 0; j < 8; ++j) {
            double expected = 0.0;
            for (size_t r = 0; r < rows.size(); ++r)
                expected += rows[r][(c.starts[r] + j) % 8];
            EXPECT_EQ(correlator->m_fold[j], expected) << "bin " << j;
        }
    }
}

TEST(CeCorrelator, FoldOnceMatchesTheSampleBySampleRule)
{
    using Case = FoldCase;
    const std::vector<int16_t> a = RandomSamples(2000, 20000, 21);
    const std::vector<int16_t> b = RandomSamples(1990, 20000, 22);
    const std::vector<int16_t> ones(b.size(), 1);
    const auto channelA = MakeChannel(a);
    const auto channelB = MakeChannel(b);
    for (const Case& c : {Case{8, 0.0, 1.0, 0, 1500, 2, 0.0, "from bin 0"},
                          Case{8, 5.5, 1.0, 3, 1500, 2, 5.5, "partial first symbol"},
                          Case{8, 8.25, 1.0, 3, 1500, 2, 0.25, "start beyond the last bin"},
                          Case{7, 6.75, 1.25, 0, 100000, 9, 6.75, "to the end of b"},
                          Case{9, 2.0, 0.75, 4, 100000, 1, 2.0, "slow step to the end of b"}}) {
        SCOPED_TRACE(c.what);
        const Reference ref = ReferenceFoldOnce(a, b, c.bins, c.start, c.length, c.offset, c.reducedStart, c.step);
        // Counting folds 1 for every sample: the fold of products of ones.
        const Reference counts = ReferenceFoldOnce(ones, ones, c.bins, c.start, c.length, c.offset, c.reducedStart, c.step);
        for (const int threads : THREAD_COUNTS) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            const WorkerThreadsSetTo set(threads);
            auto correlator = Correlator(c.bins);
            for (const bool countOnly : {false, true}) {
                const Reference& expected = countOnly ? counts : ref;
                const double end = correlator->FoldOnce(*channelA, *channelB, c.start, c.length, c.offset, c.position,
                                                        c.step, countOnly);
                EXPECT_EQ(correlator->m_symbols, expected.symbols);
                EXPECT_EQ(end, expected.position);
                for (unsigned j = 0; j < c.bins; ++j)
                    EXPECT_EQ(correlator->m_fold[j], expected.store[j]) << "bin " << j << (countOnly ? ", counts" : "");
            }
        }
    }
}

// Several products folded in one walk: each fold, and the counts, as the rule makes it
// alone; a product over a channel shorter than the range's is not folded at all.
TEST(CeCorrelator, FoldEachIntoMatchesTheSampleBySampleRuleForEveryProduct)
{
    using Case = FoldCase;
    const std::vector<int16_t> a = RandomSamples(3000, 20000, 31);
    const std::vector<int16_t> b = RandomSamples(2990, 20000, 32);
    const std::vector<int16_t> c = RandomSamples(3000, 20000, 33);
    const std::vector<int16_t> d = RandomSamples(2990, 20000, 34);
    const std::vector<int16_t> ones(b.size(), 1);
    const auto channelA = MakeChannel(a);
    const auto channelB = MakeChannel(b);
    const auto channelC = MakeChannel(c);
    const auto channelD = MakeChannel(d);
    const auto shortD = MakeChannel(std::vector<int16_t>(d.begin(), d.end() - 1));
    for (const Case& k : {Case{8, 5.5, 1.0, 3, 2500, 2, 5.5, "partial first symbol"},
                          Case{9, 2.0, 0.75, 4, 100000, 2, 2.0, "slow step to the end of b"}}) {
        SCOPED_TRACE(k.what);
        const std::vector<Reference> expected = {
            ReferenceFoldOnce(a, b, k.bins, k.start, k.length, k.offset, k.reducedStart, k.step),
            ReferenceFoldOnce(c, b, k.bins, k.start, k.length, k.offset, k.reducedStart, k.step),
            ReferenceFoldOnce(a, d, k.bins, k.start, k.length, k.offset, k.reducedStart, k.step),
            ReferenceFoldOnce(ones, ones, k.bins, k.start, k.length, k.offset, k.reducedStart, k.step)};
        for (const int threads : THREAD_COUNTS) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            const WorkerThreadsSetTo set(threads);
            auto correlator = Correlator(k.bins);
            std::vector<std::vector<double>> folds(4, std::vector<double>(k.bins, -1.0));
            const PartnerChannel b(*channelB);
            const PartnerChannel d(*channelD);
            const PartnerChannel dShort(*shortD);
            const CeCorrelator::ProductFold products[] = {
                {channelA.get(), &b, folds[0].data()}, {channelC.get(), &b, folds[1].data()},
                {channelA.get(), &d, folds[2].data()}};
            int folded = 0;
            const double end = correlator->FoldEachInto(*channelA, *channelB, products, folds[3].data(), k.start,
                                                        k.length, k.offset, k.position, k.step, folded);
            EXPECT_EQ(folded, expected[0].symbols);
            EXPECT_EQ(end, expected[0].position);
            for (size_t i = 0; i < folds.size(); ++i)
                for (unsigned j = 0; j < k.bins; ++j)
                    EXPECT_EQ(folds[i][j], expected[i].store[j]) << "fold " << i << ", bin " << j;

            const CeCorrelator::ProductFold tooShort[] = {{channelA.get(), &b, folds[0].data()},
                                                          {channelA.get(), &dShort, folds[1].data()}};
            correlator->FoldEachInto(*channelA, *channelB, tooShort, nullptr, k.start, k.length, k.offset,
                                     k.position, k.step, folded);
            EXPECT_EQ(folded, 0);
            EXPECT_EQ(folds[0], std::vector<double>(k.bins, 0.0));
            EXPECT_EQ(folds[1], std::vector<double>(k.bins, 0.0));
        }
    }
}

TEST(CeCorrelator, FindPeakPicksTheStrongestWindow)
{
    struct Case {
        std::vector<double> fold;
        int width;
        int symbols;
        double centre;
        double rms;
        const char* what;
    };
    for (const Case& c : {
             Case{{0, 5, 5, 0, 0, 5, 5, 0}, 2, 1, 1.5, std::sqrt(10.0 / 2), "tie: the earlier window"},
             Case{{0, -5, -5, 0, 0, 1, 1, 0}, 2, 1, 1.5, std::sqrt(10.0 / 2), "negative plateau"},
             Case{{0, 1, 1, 0, 0, -5, -5, 0}, 2, 4, 5.5, std::sqrt(10.0 / 2 / 4), "negative beats positive"},
             Case{{5, 0, 0, 0, 0, 5}, 2, 1, 5.5, std::sqrt(10.0 / 2), "window across the wrap"},
             Case{{1, 2, 3, 4}, 6, 2, 0.5, std::sqrt(17.0 / 6 / 2), "width beyond the bins sums around"},
             Case{{3, 1, 4, 1, 5}, 1, 5, 4.0, 1.0, "width 1"},
             Case{{0, 0, 0, 0}, 2, 3, 0.5, 0.0, "all zero: the first window"},
         }) {
        SCOPED_TRACE(c.what);
        auto correlator = Correlator(static_cast<unsigned>(c.fold.size()));
        std::copy(c.fold.begin(), c.fold.end(), correlator->m_fold.get());
        correlator->m_symbols = c.symbols;
        double centre = -1.0;
        EXPECT_DOUBLE_EQ(correlator->FindPeak(c.width, centre), c.rms);
        EXPECT_DOUBLE_EQ(centre, c.centre);
    }
}

TEST(CeCorrelator, FindPeakWithoutAWidthReportsNothing)
{
    auto correlator = Correlator(4);
    correlator->m_fold[1] = 100;
    correlator->m_symbols = 3;
    for (const int width : {0, -2}) {
        double centre = -1.0;
        EXPECT_EQ(correlator->FindPeak(width, centre), 0.0);
        EXPECT_EQ(centre, 0.0);
    }
}

// A plateau that drifts through the fold is gathered back into one place by the trial step
// that undoes the drift, and smeared by the accumulation step itself. The drift is 0.02
// bins per symbol: one bin within a row of 50 symbols, the whole fold over the recording.
TEST(CeCorrelator, TheRightTrialStepGathersADriftingPlateau)
{
    constexpr unsigned BINS = 50;
    constexpr int SYMBOLS = 2500;
    const double trueStep = 1.0 / 1.0004; // symbols of 50.02 samples
    std::vector<int16_t> samples = RandomSamples(static_cast<size_t>(SYMBOLS * BINS * 1.01), 3000, 5);
    for (int s = 0; s < SYMBOLS; ++s) {
        const auto begin = static_cast<size_t>(s * BINS / trueStep);
        for (size_t k = 0; k < 5; ++k)
            samples[begin + k + BINS] = samples[begin + k]; // partner BINS samples later
    }
    const auto channel = MakeChannel(samples);
    auto correlator = Correlator(BINS);
    ASSERT_TRUE(correlator->Accumulate(*channel, *channel, 0, 1 << 30, static_cast<int>(BINS), 1.0));
    ASSERT_EQ(correlator->m_rowSymbols, 50);
    double centre = 0.0;
    correlator->FoldRows(1.0);
    const double smeared = correlator->FindPeak(5, centre);
    correlator->FoldRows(trueStep);
    const double gathered = correlator->FindPeak(5, centre);
    // A trial on the wrong side of the accumulation step doubles the drift instead.
    correlator->FoldRows(2.0 - trueStep);
    const double doubled = correlator->FindPeak(5, centre);
    EXPECT_GT(gathered, 2 * smeared);
    EXPECT_GT(gathered, 2 * doubled);
    EXPECT_GT(gathered, 1300); // the copied samples' rms is about 3000 / sqrt(3)
}

// The fold in parts is FoldOnce's fold, bit for bit, and its parts add up to it: the symbols
// shared out in order, as many parts as asked for while there are symbols enough.
TEST(CeCorrelator, FoldInPartsAddsUpToTheFold)
{
    struct Case {
        unsigned bins;
        double step;
        int parts;
        double position;
    };
    const auto a = MakeChannel(RandomSamples(20000, 8000, 5));
    const auto b = MakeChannel(RandomSamples(20000, 8000, 6));
    for (const Case& c : {Case{100, 1.0, 32, 0.0}, Case{97, 1.00003, 8, 41.5}, Case{400, 0.99991, 32, 399.9},
                          Case{1000, 1.0, 32, 0.0}, Case{100, 1.0, 0, 0.0}}) {
        SCOPED_TRACE(c.bins);
        auto whole = Correlator(c.bins);
        auto parted = Correlator(c.bins);
        whole->FoldOnce(*a, *b, 5, 19000, 60, c.position, c.step);
        std::vector<double> folds;
        std::vector<int> symbols;
        const int made = parted->FoldOnceInParts(*a, *b, 5, 19000, 60, c.position, c.step, c.parts, folds, symbols);
        EXPECT_EQ(made, std::min(c.parts, whole->m_symbols));
        EXPECT_EQ(parted->m_symbols, whole->m_symbols);
        ASSERT_EQ(symbols.size(), static_cast<size_t>(made));
        ASSERT_EQ(folds.size(), static_cast<size_t>(made) * c.bins);
        int total = 0;
        for (int s : symbols) {
            EXPECT_GE(s, 1);
            total += s;
        }
        if (made > 0) {
            EXPECT_EQ(total, whole->m_symbols);
        }
        for (unsigned j = 0; j < c.bins; ++j) {
            ASSERT_EQ(parted->m_fold[j], whole->m_fold[j]) << j;
            double sum = 0.0;
            for (int p = 0; p < made; ++p)
                sum += folds[static_cast<size_t>(p) * c.bins + j];
            if (made > 0) {
                ASSERT_EQ(sum, whole->m_fold[j]) << j;
            }
        }
    }
}

// A turned partner reads as the rule makes its samples (I c + Q s, or Q c - I s, rounded
// half up and kept within -32767 .. 32767), as long as the shorter channel of its pair, and
// folds exactly as a copy of those samples would, also where a symbol (5003 samples) spans
// several of the pieces it is formed in.
TEST(CeCorrelator, TurnedPartnerFoldsAsACopyOfItsSamples)
{
    const std::vector<int16_t> a = RandomSamples(40000, 32767, 41);
    const std::vector<int16_t> i = RandomSamples(39990, 32767, 42);
    const std::vector<int16_t> q = RandomSamples(39995, 32767, 43);
    const auto channelA = MakeChannel(a);
    const auto channelI = MakeChannel(i);
    const auto channelQ = MakeChannel(q);
    const double c = std::cos(0.9);
    const double s = std::sin(0.9);
    for (const bool imaginary : {false, true}) {
        SCOPED_TRACE(imaginary ? "imaginary part" : "real part");
        const PartnerChannel turned(*channelI, *channelQ, c, s, imaginary);
        ASSERT_TRUE(turned.IsRotated());
        ASSERT_EQ(turned.Count(), 39990);
        std::vector<int16_t> copy(i.size());
        for (size_t k = 0; k < copy.size(); ++k) {
            const double v = imaginary ? q[k] * c - i[k] * s : i[k] * c + q[k] * s;
            copy[k] = static_cast<int16_t>(std::clamp(std::floor(v + 0.5), -32767.0, 32767.0));
            ASSERT_EQ(turned.At(static_cast<int64_t>(k)), copy[k]) << k;
        }
        const auto channelCopy = MakeChannel(copy);
        for (const int threads : THREAD_COUNTS) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            const WorkerThreadsSetTo set(threads);
            auto fromTurned = Correlator(5003);
            auto fromCopy = Correlator(5003);
            fromTurned->FoldOnce(*channelA, turned, 3, 100000, 7, 0.5, 1.0001);
            fromCopy->FoldOnce(*channelA, *channelCopy, 3, 100000, 7, 0.5, 1.0001);
            ASSERT_GT(fromCopy->m_symbols, 4);
            EXPECT_EQ(fromTurned->m_symbols, fromCopy->m_symbols);
            EXPECT_EQ(std::vector<double>(fromTurned->m_fold.get(), fromTurned->m_fold.get() + 5003),
                      std::vector<double>(fromCopy->m_fold.get(), fromCopy->m_fold.get() + 5003));
        }
    }
}
