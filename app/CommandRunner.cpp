#include "app/CommandRunner.h"

#include "app/DocumentHolder.h"
#include "app/UserMessages.h"
#include "platform/DialogHost.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <QThread>
#include <QTimer>

#include <memory>
#include <new>

namespace {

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

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        return true;
    default:
        return false;
    }
}

} // namespace

CommandRunner::CommandRunner(QMainWindow& frame, std::function<DialogHost&()> host)
    : QObject(&frame), m_frame(frame), m_host(std::move(host)), m_progress(new QProgressBar),
      m_indicatorTimer(new QTimer(this))
{
    m_progress->setRange(0, 0);
    m_progress->setMaximumWidth(160);
    m_progress->setMaximumHeight(16);
    m_progress->setObjectName(QStringLiteral("BusyIndicator"));
    m_progress->hide();
    frame.statusBar()->addPermanentWidget(m_progress);
    m_indicatorTimer->setSingleShot(true);
    connect(m_indicatorTimer, &QTimer::timeout, this, &CommandRunner::ShowIndicator);
}

CommandRunner::~CommandRunner() = default;

bool CommandRunner::Run(const QString& what, const std::vector<DocumentHolder*>& documents, const Work& work)
{
    if (m_busy)
        return false;
    m_busy = true;
    m_dialogShown = false;
    m_indicatorDue = false;
    m_what = what;
    emit Started(documents.empty() ? QString() : documents.back()->Title());
    for (DocumentHolder* document : documents)
        document->SetBusy(true);
    qApp->installEventFilter(this);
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
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            work(host);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
    }));
    QEventLoop loop;
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();

    m_indicatorTimer->stop();
    ShowBusySigns(false);
    qApp->removeEventFilter(this);
    for (DocumentHolder* document : documents)
        document->SetBusy(false);
    m_busy = false;
    if (outOfMemory)
        TellUser(&m_frame, QStringLiteral("Not enough memory for this command."));
    return true;
}

void CommandRunner::ShowIndicator()
{
    if (!m_busy)
        return;
    m_indicatorDue = true;
    ShowBusySigns(!m_dialogShown);
}

void CommandRunner::ShowBusySigns(bool show)
{
    if (show) {
        m_frame.statusBar()->showMessage(m_what);
        m_progress->show();
    } else {
        m_progress->hide();
        m_frame.statusBar()->clearMessage();
    }
    SetBusyCursor(show);
}

void CommandRunner::SetBusyCursor(bool busy)
{
    if (busy == m_busyCursor)
        return;
    m_busyCursor = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool CommandRunner::IsBlocked(QObject* target) const
{
    auto* widget = qobject_cast<QWidget*>(target);
    if (!widget)
        return false;
    QWidget* top = widget->window();
    // The work's own dialogs and message boxes must take input.
    if (qobject_cast<QDialog*>(top))
        return false;
    for (QWidget* w = top; w; w = w->parentWidget())
        if (w == &m_frame)
            return true;
    return false;
}

bool CommandRunner::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_busy)
        return false;
    if (event->type() == QEvent::Close && watched == &m_frame) {
        event->ignore();
        return true;
    }
    if (IsUserInput(event->type()) && IsBlocked(watched)) {
        // An accepted override stops the key from reaching any shortcut.
        if (event->type() == QEvent::ShortcutOverride)
            event->accept();
        return true;
    }
    return false;
}
