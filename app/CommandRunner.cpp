/*
 * Runs each command's work on a new worker thread while the calling thread spins a nested event
 * loop, so Run does not return until the work is done, yet the window keeps handling input. The
 * runner's shared state (busy flag, kind, progress, subject, dialog and indicator flags) is set
 * before the thread starts and cleared after it ends. A command that arrives through the nested
 * loop meanwhile meets the busy flag and is refused. One timer delays the visible signs so that
 * short work shows none, and another polls the progress. Dialogs the work needs go through
 * GuiThreadHost to the user-interface thread.
 */
#include "app/CommandRunner.h"

#include "app/ConsoleDock.h"
#include "app/DocumentHolder.h"
#include "app/UserMessages.h"
#include "platform/DialogHost.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QShortcut>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <new>

namespace {

// How long a refusal stays in the status bar.
constexpr int REFUSAL_SHOWN_MS = 6000;

// Hands each dialog of the work to the user-interface thread and waits for the answer; the
// worker is stopped meanwhile, so the dialog may edit the document's values.
class GuiThreadHost : public DialogHost {
public:
    GuiThreadHost(QObject& context, DialogHost& host, std::function<void(bool)> onDialog)
        : m_context(context), m_host(host), m_onDialog(std::move(onDialog))
    {
    }
    DialogResult ShowModal(CanalysisParams& params) override { return Forward(params); }
    DialogResult ShowModal(CviewParams& params) override { return Forward(params); }
    DialogResult ShowModal(CgenParams& params) override { return Forward(params); }
    DialogResult ShowModal(CompareParams& params) override { return Forward(params); }

private:
    template <class Params>
    DialogResult Forward(Params& params)
    {
        DialogResult result = DialogResult::Cancel;
        auto show = [&] {
            m_onDialog(true);
            result = m_host.ShowModal(params);
            m_onDialog(false);
        };
        // A blocking queued call made from the thread that owns the context would wait on itself,
        // so on that thread the dialog is shown directly. From the worker, invokeMethod blocks
        // until the dialog has been answered.
        if (QThread::currentThread() == m_context.thread())
            show();
        else
            QMetaObject::invokeMethod(&m_context, show, Qt::BlockingQueuedConnection);
        return result;
    }

    QObject& m_context;
    DialogHost& m_host;
    std::function<void(bool)> m_onDialog; // told when a dialog comes up and when it goes
};

// "Analysing a.wav..." without its dots, to be followed by the stage.
QString WithoutDots(const QString& what)
{
    QString plain = what;
    // Every trailing dot goes: "Analysing a.wav..." becomes "Analysing a.wav", and a text of only
    // dots becomes empty.
    while (plain.endsWith(QLatin1Char('.')))
        plain.chop(1);
    return plain;
}

} // namespace

CommandRunner::CommandRunner(QMainWindow& frame, QLabel& status, std::function<DialogHost&()> host)
    : QObject(&frame), m_frame(frame), m_status(status), m_host(std::move(host)), m_progressBar(new QProgressBar),
      m_cancelButton(new QToolButton), m_escape(new QShortcut(QKeySequence(Qt::Key_Escape), &frame)),
      m_indicatorTimer(new QTimer(this)), m_pollTimer(new QTimer(this))
{
    // A range of 0 to 0 makes the bar show busy motion instead of a percentage.
    m_progressBar->setRange(0, 0);
    m_progressBar->setMaximumWidth(160);
    m_progressBar->setMaximumHeight(16);
    m_progressBar->setObjectName(QStringLiteral("BusyIndicator"));
    m_progressBar->hide();
    m_cancelButton->setText(QStringLiteral("Cancel"));
    m_cancelButton->setToolTip(QStringLiteral("Stop the work (Esc); the figures from before stay"));
    m_cancelButton->setObjectName(QStringLiteral("CancelWork"));
    m_cancelButton->setAutoRaise(true);
    m_cancelButton->hide();
    frame.statusBar()->addPermanentWidget(m_progressBar);
    frame.statusBar()->addPermanentWidget(m_cancelButton);
    connect(m_cancelButton, &QToolButton::clicked, this, &CommandRunner::Cancel);
    // Esc cancels only while there is work to cancel, and is any other widget's otherwise.
    m_escape->setEnabled(false);
    m_escape->setContext(Qt::WindowShortcut);
    connect(m_escape, &QShortcut::activated, this, &CommandRunner::Cancel);
    m_indicatorTimer->setSingleShot(true);
    connect(m_indicatorTimer, &QTimer::timeout, this, &CommandRunner::ShowIndicator);
    connect(m_pollTimer, &QTimer::timeout, this, &CommandRunner::ShowProgress);
}

CommandRunner::~CommandRunner() = default;

bool CommandRunner::RefuseWhileBusy(const QString& command)
{
    if (!m_busy)
        return false;
    const QString running = StatusText();
    // The same work asked for again while it runs (a second key press during a redraw):
    // "Redrawing x must wait: Redrawing x" would read as nonsense.
    const QString waiting = running.startsWith(command) ? QStringLiteral("Still running: %1").arg(running)
                                                        : QStringLiteral("%1 must wait: %2").arg(command, running);
    const QString why = CanCancel() ? waiting + QStringLiteral(" (Esc cancels)") : waiting;
    m_frame.statusBar()->showMessage(why, REFUSAL_SHOWN_MS);
    return true;
}

bool CommandRunner::Run(const QString& what, const std::vector<DocumentHolder*>& documents, const Work& work, Kind kind)
{
    if (RefuseWhileBusy(WithoutDots(what)))
        return false;
    m_busy = true;
    m_kind = kind;
    m_cancelled = false;
    m_dialogShown = false;
    m_indicatorDue = false;
    m_what = what;
    // The last document is the subject; with no documents the run is about none. The QPointer
    // turns null if that document is deleted during the run.
    m_subject = documents.empty() ? nullptr : documents.back();
    m_progress = std::make_unique<Progress>();
    emit Started(m_subject ? m_subject->Title() : QString(), m_subject.data());
    for (DocumentHolder* document : documents) {
        document->KeepRecentResults();
        document->SetBusy(true);
    }
    m_escape->setEnabled(kind == Kind::Cancellable);
    // Nothing busy is shown before INDICATOR_DELAY_MS has passed. Work that ends sooner stops this
    // timer and never shows a sign.
    m_indicatorTimer->start(INDICATOR_DELAY_MS);

    // While a dialog is up the worker waits, so the documents may paint from their graphs.
    GuiThreadHost host(*this, m_host(), [this, &documents](bool shown) {
        m_dialogShown = shown;
        // The user answering a dialog is not waiting: no busy signs behind it.
        if (m_indicatorDue)
            ShowBusySigns(!shown);
        for (DocumentHolder* document : documents)
            document->SetBusy(!shown);
    });
    bool outOfMemory = false;
    bool cancelled = false;
    // Plain pointers are taken here, so the worker touches neither the QPointer nor the unique_ptr
    // member, both of which this thread resets afterwards.
    const QObject* subject = m_subject.data();
    Progress& progress = *m_progress;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        ConsoleDock::RouteThreadTo(subject);
        const ProgressScope scope(progress);
        // Only allocation failure and cancellation are caught, and each just sets a flag that is
        // read after the thread has ended.
        try {
            work(host);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        } catch (const OperationCancelled&) {
            cancelled = true;
        }
        ConsoleDock::RouteThreadTo(nullptr);
    }));
    // The nested loop keeps events flowing, including the worker's blocking dialog calls, until
    // the thread's finished signal quits it. The wait then makes sure the thread has fully ended
    // before its object and the captured locals go away.
    QEventLoop loop;
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();

    // The signs, the Esc shortcut and the documents are released and m_busy is cleared before
    // Finished is emitted, so a handler of Finished is not refused if it starts new work.
    m_indicatorTimer->stop();
    ShowBusySigns(false);
    m_escape->setEnabled(false);
    for (DocumentHolder* document : documents)
        document->SetBusy(false);
    m_busy = false;
    m_cancelled = cancelled;
    m_subject = nullptr;
    m_progress.reset();
    if (cancelled)
        m_frame.statusBar()->showMessage(QStringLiteral("Cancelled: %1").arg(WithoutDots(what)), REFUSAL_SHOWN_MS);
    emit Finished();
    if (outOfMemory)
        TellUser(&m_frame, QStringLiteral("Not enough memory for this command."));
    return true;
}

bool CommandRunner::Cancel()
{
    // Plain work, or no work at all, is not asked to stop.
    if (!CanCancel() || !m_progress)
        return false;
    m_progress->Cancel();
    // The button is disabled after the first press, and ShowProgress shows "...: cancelling" at
    // once instead of waiting for the next poll.
    m_cancelButton->setEnabled(false);
    ShowProgress();
    return true;
}

QString CommandRunner::StatusText() const
{
    if (!m_busy)
        return QStringLiteral("Ready");
    const QString what = WithoutDots(m_what);
    if (!m_progress)
        return what;
    if (m_progress->Cancelled())
        return QStringLiteral("%1: cancelling").arg(what);
    const QString stage = QString::fromStdString(m_progress->Stage());
    if (stage.isEmpty())
        return what;
    const double fraction = m_progress->Fraction();
    if (fraction <= 0.0)
        return QStringLiteral("%1: %2").arg(what, stage);
    // For example, what "Analysing a.wav...", stage "spectra" and fraction 0.437 give "Analysing
    // a.wav: spectra 43 %". The floor keeps 0.999 at 99, so 100 % appears only at a fraction of 1.
    return QStringLiteral("%1: %2 %3 %").arg(what, stage).arg(static_cast<int>(std::floor(fraction * 100.0)));
}

void CommandRunner::ShowIndicator()
{
    if (!m_busy)
        return;
    m_indicatorDue = true;
    // Once the delay has passed, the signs appear now unless a dialog of the work is up; in that
    // case the dialog callback brings them when the dialog closes.
    ShowBusySigns(!m_dialogShown);
}

void CommandRunner::ShowProgress()
{
    if (!m_busy)
        return;
    m_status.setText(StatusText());
    // After Cancel the fraction counts as 0, so the bar goes back to busy motion.
    const double fraction = m_progress && !m_progress->Cancelled() ? m_progress->Fraction() : 0.0;
    // A stage of unknown length, or one just begun, shows the bar's busy motion.
    if (fraction > 0.0) {
        m_progressBar->setRange(0, 100);
        m_progressBar->setValue(static_cast<int>(std::floor(fraction * 100.0)));
    } else {
        m_progressBar->setRange(0, 0);
    }
}

void CommandRunner::ShowBusySigns(bool show)
{
    if (show) {
        ShowProgress();
        m_progressBar->show();
        m_cancelButton->setEnabled(true);
        // The Cancel button is re-enabled each time the signs appear, but it is shown only for
        // cancellable work.
        m_cancelButton->setVisible(CanCancel());
        m_pollTimer->start(PROGRESS_POLL_MS);
    } else {
        m_pollTimer->stop();
        m_progressBar->hide();
        m_cancelButton->hide();
        m_status.setText(QStringLiteral("Ready"));
    }
    SetBusyCursor(show);
}

void CommandRunner::SetBusyCursor(bool busy)
{
    // Qt keeps override cursors on a stack. This guard pairs exactly one set with one restore,
    // however often the signs are toggled.
    if (busy == m_busyCursor)
        return;
    m_busyCursor = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}
