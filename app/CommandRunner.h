// Runs one document command at a time on a worker thread, so that reading or analysing a
// large recording leaves the window working: tabs, menus, scrolling and the other
// documents' panes take input as ever, and the documents the work is about paint their last
// picture marked as stale and are touched by nothing else. A second command meanwhile is
// refused with the reason in the status bar. After a moment the status bar shows what runs
// ("Analysing a.wav: spectra 43 %"), a progress bar and, for work that can put back what it
// replaces (reading, analysing), a Cancel button, which Esc presses too. Dialogs the work
// asks for are shown on the user-interface thread while the worker waits.
#pragma once

#include "platform/Progress.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class DialogHost;
class DocumentHolder;
class QLabel;
class QMainWindow;
class QProgressBar;
class QShortcut;
class QTimer;
class QToolButton;

class CommandRunner : public QObject {
    Q_OBJECT
public:
    static constexpr int INDICATOR_DELAY_MS = 300;
    // How often the status bar reads the work's progress.
    static constexpr int PROGRESS_POLL_MS = 100;
    using Work = std::function<void(DialogHost& host)>;
    enum class Kind {
        Plain,       // runs to its end
        Cancellable, // stops at Cancel: the work puts back what it replaced
    };

    // `host` gives the dialog host to show dialogs with, on the user-interface thread;
    // `status` is the status bar's standing text, which says what runs while work runs.
    CommandRunner(QMainWindow& frame, QLabel& status, std::function<DialogHost&()> host);
    ~CommandRunner() override;

    // Runs `work` and returns when it is done; `what` is the status-bar text. False, with
    // nothing run and the reason in the status bar, when other work is still running. The
    // last of `documents` is the one the work is about: its console takes the run's lines
    // under its title. An allocation failure ends the work and is reported to the user; a
    // cancelled work ends with Cancelled() true.
    bool Run(const QString& what, const std::vector<DocumentHolder*>& documents, const Work& work,
             Kind kind = Kind::Plain);
    bool IsBusy() const { return m_busy; }
    // The document the running work is about (null when none runs or it is about none).
    DocumentHolder* Subject() const { return m_subject; }
    // Whether the last work ended by Cancel.
    bool Cancelled() const { return m_cancelled; }
    // Asks the running work to stop, when it can; true when it was asked.
    bool Cancel();
    bool CanCancel() const { return m_busy && m_kind == Kind::Cancellable; }
    // The status-bar text while work runs: what, the stage and its percentage.
    QString StatusText() const;
    // Tells in the status bar why a command on `document` cannot run now; true when busy.
    bool RefuseWhileBusy(const QString& command);

signals:
    // Work on `subject` (titled `title`; null and empty when about none) begins.
    void Started(const QString& title, const QObject* subject);
    // The work has ended (and its documents are free again).
    void Finished();

private:
    void ShowIndicator();
    void ShowProgress();
    // The status-bar text, the progress bar and the busy cursor together.
    void ShowBusySigns(bool show);
    void SetBusyCursor(bool busy);

    QMainWindow& m_frame;
    QLabel& m_status;
    std::function<DialogHost&()> m_host;
    QProgressBar* m_progressBar;
    QToolButton* m_cancelButton;
    QShortcut* m_escape;
    QTimer* m_indicatorTimer;
    QTimer* m_pollTimer;
    QString m_what;
    QPointer<DocumentHolder> m_subject;
    std::unique_ptr<Progress> m_progress; // of the running work
    Kind m_kind = Kind::Plain;
    bool m_busy = false;
    bool m_cancelled = false;
    bool m_busyCursor = false;
    bool m_dialogShown = false; // a dialog of the work is up: the user is not waiting
    bool m_indicatorDue = false; // the work has run long enough to show that it is busy
};
