// The analysis gives the same bits on one thread and on many: every parallel stage splits
// its work into independent pieces and adds their results up in a fixed order.
#include "DocumentFixture.h"
#include "ScriptedHost.h"

#include "graphs/Graph.h"
#include "platform/WorkerPool.h"
#include "spectral/ChannelSpectra.h"
#include "symbol/SymbolAnalysis.h"

#include <cstring>

namespace {

// Everything an analysis leaves behind, as text and raw bytes.
struct Outcome {
    std::string console;
    std::string bytes;
};

void AddBytes(std::string& to, const void* data, size_t size)
{
    if (data)
        to.append(static_cast<const char*>(data), size);
}

Outcome Analyse(CQuorvaneDoc& doc, int threads)
{
    SetWorkerThreads(threads);
    Outcome outcome;
    {
        TraceCapture capture;
        doc.RunAnalysis(doc.GenParams().m_peakSignal);
        outcome.console = capture.Text();
    }
    std::string& bytes = outcome.bytes;
    for (const ChannelSpectra* spectra : {doc.Analysis().m_spectra.get(), doc.Analysis().m_suppressedSpectra.get()}) {
        if (!spectra)
            continue;
        AddBytes(bytes, spectra->m_spectrum.get(), static_cast<size_t>(spectra->m_binCount) * sizeof(float));
        AddBytes(bytes, spectra->m_fftBuffer.get(), 2 * static_cast<size_t>(spectra->m_fftLength) * sizeof(float));
    }
    for (const auto& channel : doc.Analysis().m_suppressed)
        if (channel)
            AddBytes(bytes, channel->m_samples.get(), static_cast<size_t>(channel->m_count) * sizeof(int16_t));
    for (const auto& graph : doc.Slots().m_graphs) {
        if (!graph)
            continue;
        bytes += graph->m_title;
        for (int t = 0; t < graph->m_traceCount; ++t) {
            const GraphTrace& trace = *graph->m_traces[static_cast<size_t>(t)];
            bytes += trace.m_name;
            AddBytes(bytes, trace.m_x.get(), static_cast<size_t>(trace.m_count) * sizeof(double));
            AddBytes(bytes, trace.m_y.get(), static_cast<size_t>(trace.m_count) * sizeof(double));
        }
    }
    return outcome;
}

class ThreadCountTest : public DocumentTest, public ::testing::WithParamInterface<double> {
protected:
    void TearDown() override { SetWorkerThreads(m_threadsBefore); }
    const int m_threadsBefore = WorkerThreads();
};

} // namespace

// Two seconds at 2 MS/s with carriers: about 1000 spectrum segments and 4 million samples per
// channel, plenty for every worker of every stage.
TEST_P(ThreadCountTest, OneThreadAndManyGiveTheSameBits)
{
    m_application.m_analysisDefaults.m_carrierNotchLevel = GetParam();
    ScriptedHost host;
    host.m_gen.edit = [](CgenParams& gen) {
        gen.m_sampleRateKHz = 2000;
        gen.m_recordingTime = 2;
        gen.m_sdrPpmError = 3.7;
        gen.m_cwFrequency = {150.0, -310.0, 620.0};
    };
    {
        TraceCapture quiet;
        ASSERT_TRUE(m_doc->OnNewDocument(host, m_application));
    }
    const Outcome one = Analyse(*m_doc, 1);
    const Outcome many = Analyse(*m_doc, 5);
    ASSERT_FALSE(one.console.empty());
    EXPECT_EQ(one.console, many.console);
    EXPECT_GT(one.bytes.size(), size_t{4000000} * sizeof(int16_t) * (GetParam() > 0 ? 2 : 0));
    EXPECT_TRUE(one.bytes == many.bytes) << "spectra, rebuilt channels or graphs differ";
}

INSTANTIATE_TEST_SUITE_P(NotchLevels, ThreadCountTest, ::testing::Values(0.0, 6.0));
