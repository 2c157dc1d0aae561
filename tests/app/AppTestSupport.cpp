/*
 * Helpers for the desktop program's tests: a settings store redirected to a temporary folder, a
 * recorder that swaps in message hooks and puts the previous ones back when destroyed, a dialog
 * host that gives every dialog the same scripted answer, and builders for a document full of
 * graphs and a small WAV recording. WhenModalShows polls every 10 ms from the event loop, so it
 * must be called before the code that opens the dialog starts its own modal loop.
 */
#include "AppTestSupport.h"

#include "document/QuorvaneDoc.h"
#include "graphs/Graph.h"
#include "support/WavBuilder.h"

#include <QApplication>
#include <QSettings>
#include <QTimer>
#include <QWidget>

TestSettings::TestSettings()
{
    // Both formats are pointed at the private folder, since QSettings may use either of them.
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, m_folder.path());
    Clear();
}

void TestSettings::Clear()
{
    QSettings().clear();
}

MessageRecorder::MessageRecorder()
{
    // The hooks that were in place are kept so the destructor can restore them. Each lambda
    // captures this, so the recorder must outlive any message raised while its hooks are set.
    m_previous = SetUserMessageHooks({[this](const QString& text) { told.append(text); },
                                      [this](const QString& text) {
                                          asked.append(text);
                                          return answer;
                                      },
                                      [this](const QString& text) {
                                          asked.append(text);
                                          return lossAnswer;
                                      },
                                      [this](const QString& text) {
                                          asked.append(text);
                                          return yes;
                                      },
                                      [this](const QString& fileName, const RawIqSettings& nameSays) {
                                          asked.append(fileName);
                                          rawAsked.push_back(nameSays);
                                          return rawIq;
                                      }});
}

MessageRecorder::~MessageRecorder()
{
    SetUserMessageHooks(std::move(m_previous));
}

DialogResult ScriptedDialogHost::Answer(void* params)
{
    // The address is recorded before edit runs, so tests can tell which dialog was shown even when
    // edit changes its parameters.
    shown.push_back(params);
    if (edit)
        edit(params);
    return answer;
}

DialogResult ScriptedDialogHost::ShowModal(CanalysisParams& params) { return Answer(&params); }
DialogResult ScriptedDialogHost::ShowModal(CviewParams& params) { return Answer(&params); }
DialogResult ScriptedDialogHost::ShowModal(CgenParams& params) { return Answer(&params); }
DialogResult ScriptedDialogHost::ShowModal(CompareParams& params) { return Answer(&params); }

std::unique_ptr<CQuorvaneDoc> DocumentWithGraphs(int count)
{
    auto doc = std::make_unique<CQuorvaneDoc>();
    std::vector<std::unique_ptr<Graph>> graphs;
    // Slots beyond GRAPH_SLOTS are skipped, so a count above it still gives only GRAPH_SLOTS
    // graphs.
    for (int slot = 0; slot < count && slot < GRAPH_SLOTS; ++slot) {
        auto graph = std::make_unique<Graph>();
        constexpr int POINTS = 50;
        auto x = std::make_unique<double[]>(POINTS);
        auto y = std::make_unique<double[]>(POINTS);
        for (int i = 0; i < POINTS; ++i) {
            x[static_cast<size_t>(i)] = i;
            // The multiplier differs per slot, so each graph differs. For example, slot 0 gives
            // (i*3)%17, which yields 1 at i=6.
            y[static_cast<size_t>(i)] = (i * (slot + 3)) % 17;
        }
        graph->AddTrace(POINTS, std::move(x), std::move(y), "trace");
        graph->SetTitle("Slot " + std::to_string(slot));
        graphs.push_back(std::move(graph));
    }
    doc->ShowGraphs(std::move(graphs));
    return doc;
}

std::filesystem::path WriteRecording(const TempFolder& folder, const std::string& name)
{
    std::vector<int16_t> frames;
    for (int i = 0; i < 4000; ++i) {
        // Left and right samples are interleaved, 4000 frames in all, each value between -1000 and
        // 999.
        frames.push_back(static_cast<int16_t>((i * 37) % 2000 - 1000));
        frames.push_back(static_cast<int16_t>((i * 53) % 2000 - 1000));
    }
    WavBuilder wav;
    wav.Samples16(frames);
    return folder.Write(name, wav.Bytes());
}

void WhenModalShows(std::function<void(QWidget* modal)> answer)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer = std::move(answer)] {
        // A popup is checked first, so a context menu is found as well as a modal dialog.
        QWidget* modal = QApplication::activePopupWidget();
        if (!modal)
            modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // The timer is stopped before answer runs, so a nested event loop started by answer cannot
        // fire it again.
        timer->stop();
        timer->deleteLater();
        answer(modal);
    });
    timer->start();
}
