/*
 * Runs documents through the whole analysis pipeline and checks where each graph lands in the slot
 * table. A document is made either by generating a synthetic recording through OnNewDocument with
 * a ScriptedHost that edits the generation parameters, or by OpenRecording on WAV bytes written
 * into the fixture's folder, which also lists it in m_application.m_recordings for comparisons.
 * The tests then drive OnViewParams, OnAnalysisParams and SetViewParams with scripted answers and
 * read back slots, roles, trace names and captured console text. Tests that list recordings clear
 * the application's list at the end, so the next test starts with none.
 */
#include "DocumentFixture.h"
#include "ScriptedHost.h"

#include "graphs/Graph.h"
#include "spectral/ChannelSpectra.h"
#include "symbol/SymbolAnalysis.h"

namespace {

// A small synthetic recording: 200 kHz for one second, made as File > New makes it.
class PipelineTest : public DocumentTest {
protected:
    // The host's edit first sets 200 kHz and one second, then applies the test's own edit, so a
    // test can override either value. The console text of the run is kept in m_console for later
    // checks. The ASSERT only returns from this helper, not from the test.
    void Generate(CQuorvaneDoc& doc, std::function<void(CgenParams&)> edit = nullptr)
    {
        ScriptedHost host;
        host.m_gen.edit = [&](CgenParams& gen) {
            gen.m_sampleRateKHz = 200;
            gen.m_recordingTime = 1;
            if (edit)
                edit(gen);
        };
        TraceCapture capture;
        ASSERT_TRUE(doc.OnNewDocument(host, m_application));
        m_console = capture.Text();
    }

    static std::vector<std::string> GraphTitles(const CQuorvaneDoc& doc)
    {
        std::vector<std::string> titles;
        for (int slot = 0; slot < doc.Slots().m_slotCount; ++slot)
            titles.push_back(doc.Slots().m_graphs[slot] ? doc.Slots().m_graphs[slot]->m_title : "<none>");
        return titles;
    }
};

} // namespace

TEST(FftLength, SmallestPowerOfTwoForTheBandwidth)
{
    // With a 2 MHz rate, a 250 Hz bandwidth gives 8192, and fewer samples bring it down to 4096. A
    // floor of 4 shows both for a bandwidth beyond the rate and for a single sample.
    EXPECT_EQ(ChooseFftLength(2000000, 30000000, 250), 8192);
    EXPECT_EQ(ChooseFftLength(2000000, 6000, 250), 4096) << "cut to half the samples first";
    EXPECT_EQ(ChooseFftLength(2000000, 30000000, 100000), 16);
    EXPECT_EQ(ChooseFftLength(2000000, 30000000, 1e9), 4);
    EXPECT_EQ(ChooseFftLength(2000000, 1, 250), 4);
}

TEST_F(PipelineTest, SlotLayoutWithoutSuppression)
{
    // A notch level of 0 turns suppression off: no suppressed-spectrum slot is made, m_clippings
    // stays at -1 and no "Clippings = " line is printed.
    m_application.m_analysisDefaults.m_carrierNotchLevel = 0;
    Generate(*m_doc);
    const CQuorvaneDoc& doc = *m_doc;
    EXPECT_EQ(doc.Slots().m_spectrumSlot, 0);
    EXPECT_EQ(doc.Slots().m_fftOfFftSlot, 1);
    EXPECT_EQ(doc.Slots().m_symbolSlot, 2);
    EXPECT_EQ(doc.Slots().m_iqRotateSlot, -1) << "a generated recording has no I/Q-rotate graph unless asked";
    EXPECT_EQ(doc.Slots().m_suppressedSpectrumSlot, -1);
    EXPECT_EQ(doc.Slots().m_slotCount, 4);
    EXPECT_EQ(doc.Analysis().m_clippings, -1);
    EXPECT_EQ(m_console.find("Clippings = "), std::string::npos);
    // Every slot up to GRAPH_SLOTS holds a graph, not only the m_slotCount in use.
    for (int slot = 0; slot < GRAPH_SLOTS; ++slot)
        EXPECT_TRUE(doc.Slots().m_graphs[slot]) << "every slot holds a graph after a run: " << slot;
    EXPECT_EQ(doc.Analysis().m_lineSpectraOn, doc.Analysis().m_spectra.get());
    // Slot 2, the symbol slot, plays the ppm sweep and slot 3 the cyclic extension, while slot 4,
    // past the count, has no role.
    const SlotRole roles[] = {SlotRole::Spectrum, SlotRole::FftOfFft, SlotRole::PpmSweep, SlotRole::CyclicExtension,
                              SlotRole::None};
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_EQ(doc.RoleOf(slot), roles[slot]) << "slot " << slot;
    EXPECT_FALSE(doc.Slots().m_graphs[0]->m_title.empty());
    EXPECT_GE(doc.Slots().m_graphs[3]->m_traceCount, 1) << "the cyclic-extension graph is drawn";
}

TEST_F(PipelineTest, SlotLayoutWithSuppressionAndIqRotate)
{
    m_application.m_viewDefaults.m_showIqRotate = true;
    // Two non-zero carrier frequencies with the default notch level: the suppressed spectrum takes
    // slot 1 in place of the FFT-of-FFT graph, and I/Q rotate goes to slot 4 after the cyclic
    // extension.
    Generate(*m_doc, [](CgenParams& gen) { gen.m_cwFrequency = {20, -35, 0}; });
    const CQuorvaneDoc& doc = *m_doc;
    EXPECT_EQ(doc.Slots().m_spectrumSlot, 0);
    EXPECT_EQ(doc.Slots().m_suppressedSpectrumSlot, 1);
    EXPECT_EQ(doc.Slots().m_symbolSlot, 2);
    EXPECT_EQ(doc.Slots().m_iqRotateSlot, 4);
    EXPECT_EQ(doc.Slots().m_fftOfFftSlot, -1);
    EXPECT_EQ(doc.Slots().m_slotCount, 5);
    EXPECT_GT(doc.Analysis().m_clippings, 0);
    EXPECT_TRUE(doc.Analysis().m_suppressed[0] && doc.Analysis().m_suppressed[1]);
    // The line spectra now point at the suppressed spectra rather than at m_spectra.
    EXPECT_EQ(doc.Analysis().m_lineSpectraOn, doc.Analysis().m_suppressedSpectra.get())
        << "the line spectra are drawn on the spectra the symbol analysis worked on";
    const SlotRole roles[] = {SlotRole::Spectrum, SlotRole::SuppressedSpectrum, SlotRole::PpmSweep,
                              SlotRole::CyclicExtension, SlotRole::IqRotate, SlotRole::None};
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ(doc.RoleOf(slot), roles[slot]) << "slot " << slot;
    EXPECT_STREQ(SlotRoleName(doc.RoleOf(1)), "suppressed_spectrum");
    EXPECT_NE(m_console.find("Clippings = " + std::to_string(doc.Analysis().m_clippings) + " of "), std::string::npos);
    EXPECT_EQ(doc.Analysis().m_spectra->m_storedCount, 0u) << "the frames are let go once the channels are rebuilt";
    EXPECT_FALSE(doc.Analysis().m_spectra->m_frameChannels[0]);
}

TEST_F(PipelineTest, IqRotateGraphComesAndGoesOnlyAsTheLastSlot)
{
    m_application.m_analysisDefaults.m_carrierNotchLevel = 0;
    Generate(*m_doc);
    CQuorvaneDoc& doc = *m_doc;
    ScriptedHost show;
    show.m_view.edit = [](CviewParams& v) { v.m_showIqRotate = true; };
    // Turning I/Q rotate on appends it at slot 4. Turning it off then drops it, because it is the
    // last slot.
    doc.OnViewParams(show);
    EXPECT_EQ(doc.Slots().m_iqRotateSlot, 4);
    EXPECT_EQ(doc.Slots().m_slotCount, 5);
    ASSERT_TRUE(doc.Slots().m_graphs[4]);

    ScriptedHost hide;
    hide.m_view.edit = [](CviewParams& v) { v.m_showIqRotate = false; };
    doc.OnViewParams(hide);
    EXPECT_EQ(doc.Slots().m_iqRotateSlot, -1);
    EXPECT_EQ(doc.Slots().m_slotCount, 4);
    EXPECT_FALSE(doc.Slots().m_graphs[4]);

    // Cancel changes nothing.
    ScriptedHost cancel;
    cancel.m_view = {[](CviewParams& v) { v.m_showIqRotate = true; }, DialogResult::Cancel};
    doc.OnViewParams(cancel);
    EXPECT_EQ(doc.Slots().m_slotCount, 4);
}

TEST_F(PipelineTest, SuppressedFftOfFftSlotIsMadeOnDemandAndKeptWhenNotLast)
{
    m_application.m_viewDefaults.m_showFftOfFft = true;
    // One carrier with FFT-of-FFT shown: the suppressed FFT-of-FFT graph is appended at slot 4.
    Generate(*m_doc, [](CgenParams& gen) { gen.m_cwFrequency = {20, 0, 0}; });
    CQuorvaneDoc& doc = *m_doc;
    EXPECT_EQ(doc.Slots().m_suppressedFftOfFftSlot, 4);
    EXPECT_EQ(doc.Slots().m_slotCount, 5);

    ScriptedHost off;
    off.m_view.edit = [](CviewParams& v) { v.m_showFftOfFft = false; };
    doc.OnViewParams(off);
    EXPECT_EQ(doc.Slots().m_suppressedFftOfFftSlot, -1);
    EXPECT_EQ(doc.Slots().m_slotCount, 4);

    // On again, then an I/Q-rotate graph after it: switching it off now leaves it.
    ScriptedHost on;
    on.m_view.edit = [](CviewParams& v) {
        v.m_showFftOfFft = true;
        v.m_showIqRotate = true;
    };
    // With both on, the I/Q-rotate graph is placed at 4, before the FFT-of-FFT graph at 5. Turning
    // I/Q rotate off afterwards keeps its slot, so the count stays at 6.
    doc.OnViewParams(on);
    EXPECT_EQ(doc.Slots().m_iqRotateSlot, 4);
    EXPECT_EQ(doc.Slots().m_suppressedFftOfFftSlot, 5);
    ScriptedHost iqOff;
    iqOff.m_view.edit = [](CviewParams& v) { v.m_showIqRotate = false; };
    doc.OnViewParams(iqOff);
    EXPECT_EQ(doc.Slots().m_iqRotateSlot, 4) << "not the last slot: it stays";
    EXPECT_EQ(doc.Slots().m_slotCount, 6);

    // A rerun starts from the table's layout again.
    ScriptedHost rerun;
    // A host with no edits reruns the analysis from the document's view values. I/Q rotate is off,
    // so it is gone, and FFT-of-FFT returns to slot 4, five slots in all.
    doc.OnAnalysisParams(rerun);
    EXPECT_EQ(doc.Slots().m_iqRotateSlot, -1);
    EXPECT_EQ(doc.Slots().m_suppressedFftOfFftSlot, 4);
    EXPECT_EQ(doc.Slots().m_slotCount, 5);
}

TEST_F(PipelineTest, AnalysisParamsRerunsOrEmptiesTheDocument)
{
    Generate(*m_doc);
    CQuorvaneDoc& doc = *m_doc;
    ScriptedHost notchOff;
    notchOff.m_analysis.edit = [](CanalysisParams& a) { a.m_carrierNotchLevel = 0; };
    // With the notch off, the rerun puts FFT-of-FFT in slot 1 with no suppressed slot, and both
    // channels stay.
    EXPECT_EQ(doc.OnAnalysisParams(notchOff), AnalysisParamsOutcome::Analysed);
    EXPECT_EQ(doc.Slots().m_fftOfFftSlot, 1);
    EXPECT_EQ(doc.Slots().m_suppressedSpectrumSlot, -1);
    EXPECT_EQ(doc.GetRecording().m_channelCount, 2);

    ScriptedHost longer;
    longer.m_analysis.edit = [](CanalysisParams& a) { a.m_maxFileLength = 7; };
    // Only a changed maximum length returns LengthChanged, and it empties the document of channels
    // and slots.
    EXPECT_EQ(doc.OnAnalysisParams(longer), AnalysisParamsOutcome::LengthChanged);
    EXPECT_EQ(doc.GetRecording().m_channelCount, 0) << "a new length needs the recording read again";
    EXPECT_EQ(doc.Slots().m_slotCount, 0);
    // The front end makes them its defaults: the document holds all the values accepted.
    EXPECT_EQ(doc.AnalysisParams().m_maxFileLength, 7);
    EXPECT_EQ(doc.AnalysisParams().m_carrierNotchLevel, 0) << "all the values become the defaults";
    EXPECT_EQ(m_application.m_analysisDefaults.m_maxFileLength, 3) << "the document never writes the defaults";

    // On the empty document an unchanged length runs the pipeline, which finds nothing.
    ScriptedHost same;
    EXPECT_EQ(doc.OnAnalysisParams(same), AnalysisParamsOutcome::Analysed);
    EXPECT_EQ(doc.Slots().m_slotCount, 0);
}

TEST_F(PipelineTest, NotchNeedsTwoChannelsEvenWhenCancelled)
{
    // m_doc has not been generated here, so the notch check prints its error and sets the notch
    // level to 0. The dialog is still shown once, even though the answer is Cancel.
    CQuorvaneDoc& doc = *m_doc;
    ScriptedHost cancel;
    cancel.m_analysis.answer = DialogResult::Cancel;
    TraceCapture capture;
    EXPECT_EQ(doc.OnAnalysisParams(cancel), AnalysisParamsOutcome::Kept);
    EXPECT_EQ(capture.Text(), "Error. We cant do Narrow Suppression without 2 channels currently\n");
    EXPECT_EQ(doc.AnalysisParams().m_carrierNotchLevel, 0);
    EXPECT_EQ(cancel.m_analysisShown, 1);

    CQuorvaneDoc comparison;
    Recording compared;
    compared.m_isComparison = true;
    // A recording marked as a comparison makes OnAnalysisParams return Kept without showing the
    // dialog.
    comparison.TakeRecording(std::move(compared), CanalysisParams());
    ScriptedHost host;
    EXPECT_EQ(comparison.OnAnalysisParams(host), AnalysisParamsOutcome::Kept);
    EXPECT_EQ(host.m_analysisShown, 0) << "a comparison ignores the command, dialog and all";
}

TEST_F(PipelineTest, NewDocumentComparesOneOrTwoRecordingsOrGenerates)
{
    ScriptedHost host;
    CQuorvaneDoc fresh;
    Generate(fresh);
    EXPECT_EQ(host.m_compareShown, 0);

    // Two recordings read from files.
    CQuorvaneDoc here, there;
    // Two WAV files are opened so that the application lists two recordings, here first and there
    // second.
    for (CQuorvaneDoc* doc : {&here, &there}) {
        TraceCapture quiet;
        ASSERT_EQ(OpenRecording(*doc, m_folder.Write(doc == &here ? "here.wav" : "there.wav",
                                                     WavBuilderBytes(doc == &here ? 1 : 3)), ReadOptions(), m_application)
                      .status,
                  OpenStatus::Accepted);
    }
    ScriptedHost compare;
    // With recordings listed, OnNewDocument offers the comparison. Ok without a pick callback
    // compares here as first with there as second.
    compare.m_compareAnswer = DialogResult::Ok;
    CQuorvaneDoc comparison;
    {
        TraceCapture quiet;
        ASSERT_TRUE(comparison.OnNewDocument(compare, m_application));
    }
    EXPECT_TRUE(comparison.GetRecording().m_isComparison);
    // A comparison has a single spectrum slot, whose first two traces are named from each file.
    EXPECT_EQ(comparison.Slots().m_slotCount, 1);
    EXPECT_EQ(comparison.Slots().m_spectrumSlot, 0);
    ASSERT_TRUE(comparison.GetRecording().m_thereCalibration);
    const Graph& graph = *comparison.Slots().m_graphs[0];
    ASSERT_GE(graph.m_traceCount, 2);
    EXPECT_EQ(graph.m_traces[0]->m_name, "Here(first): here.wav");
    EXPECT_EQ(graph.m_traces[1]->m_name, "There(second): there.wav");
    EXPECT_EQ(comparison.ComparisonTitle(), "Compare here.wav with there.wav");
    // The view's there table points at the table the recording owns.
    EXPECT_EQ(comparison.ViewParams().m_thereTable, comparison.GetRecording().m_thereCalibration.get());

    // A third recording: "Compare" gives no document, "Cancel" a simulation.
    CQuorvaneDoc third;
    {
        TraceCapture quiet;
        ASSERT_EQ(OpenRecording(third, m_folder.Write("third.wav", WavBuilderBytes(2)), ReadOptions(), m_application).status,
                  OpenStatus::Accepted);
    }
    CQuorvaneDoc refused;
    // With three recordings listed, Ok and no pick make no document.
    EXPECT_FALSE(refused.OnNewDocument(compare, m_application));
    ScriptedHost generate;
    // This host leaves m_compareAnswer unset. The compare dialog is still shown once, and a
    // generated two-channel recording follows.
    generate.m_gen.edit = [](CgenParams& g) { g.m_sampleRateKHz = 100; };
    CQuorvaneDoc simulation;
    TraceCapture quiet;
    EXPECT_TRUE(simulation.OnNewDocument(generate, m_application));
    EXPECT_EQ(generate.m_compareShown, 1);
    EXPECT_EQ(simulation.GetRecording().m_channelCount, 2);
    m_application.m_recordings.Clear();
}

TEST_F(PipelineTest, TwoOfThreeRecordingsArePickedForTheComparison)
{
    const std::vector<std::string> names = {"a.wav", "b.wav", "c.wav"};
    std::vector<std::unique_ptr<CQuorvaneDoc>> recordings;
    for (size_t i = 0; i < names.size(); ++i) {
        recordings.push_back(std::make_unique<CQuorvaneDoc>());
        TraceCapture quiet;
        // Told apart by the centre frequency the comparison takes from its first recording.
        const std::vector<uint8_t> bytes = WavBuilderBytes(static_cast<int>(i) + 1, 1000 * static_cast<uint32_t>(i + 1));
        ASSERT_EQ(OpenRecording(*recordings.back(), m_folder.Write(names[i], bytes), ReadOptions(), m_application).status,
                  OpenStatus::Accepted);
        ASSERT_EQ(recordings.back()->GetRecording().m_centreFrequency, 1000.0 * static_cast<double>(i + 1));
    }
    struct Case {
        int first, second;
        bool made;
        const char* here;  // legends, when made
        const char* there; // "" for none
    };
    // Picks are indices into the offered names. {2,0} compares c with a, and a second of -1 gives
    // a single "Full" trace of b. The same index twice, no first pick, or an index past the three
    // names are refused, and no document is made.
    for (const Case& c : {Case{2, 0, true, "Here(first): c.wav", "There(second): a.wav"},
                          Case{1, -1, true, "Full: b.wav", ""}, Case{1, 1, false, "", ""},
                          Case{-1, -1, false, "", ""}, Case{0, 3, false, "", ""}}) {
        ScriptedHost host;
        host.m_compareAnswer = DialogResult::Ok;
        // Each run first checks that the dialog starts with no first pick.
        host.m_comparePick = [&](CompareParams& params) {
            EXPECT_EQ(params.m_first, -1) << "no pick until the user makes one";
            params.m_first = c.first;
            params.m_second = c.second;
        };
        CQuorvaneDoc comparison;
        TraceCapture quiet;
        ASSERT_EQ(comparison.OnNewDocument(host, m_application), c.made) << c.first << " and " << c.second;
        EXPECT_EQ(host.m_compareOffered, names);
        if (!c.made)
            continue;
        const Graph& graph = *comparison.Slots().m_graphs[0];
        EXPECT_EQ(graph.m_traces[0]->m_name, c.here);
        // An empty there string means that no second trace named from a file is expected.
        const bool withThere = *c.there != '\0';
        EXPECT_EQ(graph.m_traceCount >= 2 && graph.m_traces[1]->m_name == c.there, withThere);
        // The comparison's centre frequency comes from the first pick, which is what tells the
        // recordings apart here.
        EXPECT_EQ(comparison.GetRecording().m_centreFrequency,
                  recordings[static_cast<size_t>(c.first)]->GetRecording().m_centreFrequency);
    }
    // With one recording the dialog has nothing to pick: that one is compared.
    CompareParams one;
    // Offering a single name makes a valid pick on its own, with no second.
    one.Offer({"a.wav"});
    EXPECT_TRUE(one.PicksAreValid());
    EXPECT_EQ(one.m_second, -1);
    m_application.m_recordings.Clear();
}

TEST_F(PipelineTest, ComparisonOfAnEmptiedRecordingIsRefused)
{
    CQuorvaneDoc emptied;
    // A listed document that never took a recording is refused with a message, and no comparison
    // is made.
    m_application.m_recordings.Add(emptied);
    ScriptedHost compare;
    compare.m_compareAnswer = DialogResult::Ok;
    CQuorvaneDoc comparison;
    TraceCapture capture;
    EXPECT_FALSE(comparison.OnNewDocument(compare, m_application));
    EXPECT_EQ(capture.Text(), "Nothing to compare: the first recording holds no spectrum\n");
    m_application.m_recordings.Clear();
}

TEST_F(PipelineTest, SimulationLengthRaisesOrCutsTheMaximumLength)
{
    CQuorvaneDoc doc;
    Generate(doc, [](CgenParams& gen) {
        gen.m_sampleRateKHz = 4000.0005; // rounded to the nearest hertz, halves up
        gen.m_recordingTime = 1;
    });
    // 4000.0005 kHz is 4000000.5 Hz, which rounds up to 4000001.
    EXPECT_EQ(doc.GetRecording().m_header.SampleRate, 4000001u);
    // 4000001 samples in one second over 1,000,000 gives 4.0000005.
    EXPECT_DOUBLE_EQ(doc.AnalysisParams().m_maxFileLength, 4.0000005);
    EXPECT_EQ(m_application.m_lastGenParams.m_sampleRateKHz, 4000.0005);
    // With integer division, 4000001 / 2000 is 2000, so the width is 4000.
    EXPECT_EQ(doc.ViewParams().m_spectrumWidth, 2 * (4000001 / 2000));
    EXPECT_EQ(doc.GetRecording().m_centreFrequency, 0.0);
    EXPECT_TRUE(m_application.m_recordings.Empty()) << "a simulation is never offered for comparison";
}

// "Analysis Params" with a new maximum length, then the recording read again, as the
// desktop program does it: the comparison still offers each recording once, in the order
// first read.
TEST_F(PipelineTest, ARecordingReadAgainStaysListedOnceInItsPlace)
{
    std::vector<std::unique_ptr<CQuorvaneDoc>> recordings;
    std::vector<std::filesystem::path> paths;
    for (const char* name : {"a.wav", "b.wav"}) {
        recordings.push_back(std::make_unique<CQuorvaneDoc>());
        paths.push_back(m_folder.Write(name, WavBuilderBytes(static_cast<int>(paths.size()) + 1)));
        TraceCapture quiet;
        ASSERT_EQ(OpenRecording(*recordings.back(), paths.back(), ReadOptions(), m_application).status,
                  OpenStatus::Accepted);
    }
    CQuorvaneDoc& first = *recordings[0];
    ScriptedHost shorter;
    // The new length is copied into the application defaults before ReadAgain, as the desktop
    // program does. The first file then reads back with 4000 samples in its first channel.
    shorter.m_analysis.edit = [](CanalysisParams& a) { a.m_maxFileLength = 0.004; };
    {
        TraceCapture quiet;
        ASSERT_EQ(first.OnAnalysisParams(shorter), AnalysisParamsOutcome::LengthChanged);
        m_application.m_analysisDefaults.CopyFrom(first.AnalysisParams());
        ASSERT_EQ(ReadAgain(first, paths[0], m_application).status, OpenStatus::Accepted);
    }
    EXPECT_EQ(first.GetRecording().m_channels[0]->m_count, 4000);
    // The reread document keeps its first place in the list, with b still second.
    EXPECT_EQ(m_application.m_recordings.Documents(), (std::vector<CQuorvaneDoc*>{&first, recordings[1].get()}));

    ScriptedHost compare;
    compare.m_compareAnswer = DialogResult::Ok;
    CQuorvaneDoc comparison;
    TraceCapture quiet;
    ASSERT_TRUE(comparison.OnNewDocument(compare, m_application));
    EXPECT_EQ(compare.m_compareOffered, (std::vector<std::string>{"a.wav", "b.wav"}));
    EXPECT_EQ(comparison.ComparisonTitle(), "Compare a.wav with b.wav");
    m_application.m_recordings.Clear();
}

// View values a front end sets act as "View Params" accepted them, while the document's
// calibration tables stay its own whatever the values carry.
TEST_F(PipelineTest, SetViewParamsActsAsTheViewDialogAndKeepsTheTables)
{
    Generate(*m_doc);
    CQuorvaneDoc& doc = *m_doc;
    const CalibrationTable* here = doc.GetRecording().m_hereCalibration.get();
    ASSERT_EQ(doc.ViewParams().m_hereTable, here);
    ASSERT_EQ(doc.Slots().m_iqRotateSlot, -1);
    const int slots = doc.SlotCount();
    CviewParams view;
    view.m_showIqRotate = true;
    view.m_spectrumWidth = 50;
    TraceCapture quiet;
    // view is default-constructed, yet the document keeps its own here table. The I/Q-rotate graph
    // is appended at the old slot count.
    doc.SetViewParams(view);
    EXPECT_EQ(doc.ViewParams().m_hereTable, here);
    EXPECT_EQ(doc.ViewParams().m_spectrumWidth, 50);
    EXPECT_EQ(doc.Slots().m_iqRotateSlot, slots) << "a slot of its own, after the others";
    EXPECT_EQ(doc.RoleOf(slots), SlotRole::IqRotate);
    EXPECT_NE(doc.GraphIn(slots), nullptr);
}
