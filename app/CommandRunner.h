// Runs one document command at a time on a worker thread, so that reading or analysing a
// large recording leaves the window painting and the console filling instead of frozen.
// Meanwhile the user's input to the main window is dropped (commands stay one at a time),
// the documents involved paint as busy and are touched by nothing else, and after a moment
// the status bar shows a busy indicator and the cursor turns busy. Dialogs the work asks
// for are shown on the user-interface thread while the worker waits.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class DialogHost;
class DocumentHolder;
class QLabel;
class QMainWindow;
class QProgressBar;
class QTimer;

class CommandRunner : public QObject {
    Q_OBJECT
public:
    static constexpr int INDICATOR_DELAY_MS = 300;
    using Work = std::function<void(DialogHost& host)>;

    // `host` gives the dialog host to show dialogs with, on the user-interface thread.
    CommandRunner(QMainWindow& frame, std::function<DialogHost&()> host);
    ~CommandRunner() override;

    // Runs `work` and returns when it is done; `what` is the status-bar text. False, with
    // nothing run, when other work is still running. The last of `documents` is the one the
    // work is about: its title heads the console lines of the run. An allocation failure ends the work
    // and is reported to the user.
    bool Run(const QString& what, const std::vector<DocumentHolder*>& documents, const Work& work);
    bool IsBusy() const { return m_busy; }

signals:
    // Work on the document titled `subject` (empty when none) begins.
    void Started(const QString& subject);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsBlocked(QObject* target) const;
    void ShowIndicator();
    // The status-bar text, the busy bar and the busy cursor together.
    void ShowBusySigns(bool show);
    void SetBusyCursor(bool busy);

    QMainWindow& m_frame;
    std::function<DialogHost&()> m_host;
    QProgressBar* m_progress;
    QTimer* m_indicatorTimer;
    QString m_what;
    bool m_busy = false;
    bool m_busyCursor = false;
    bool m_dialogShown = false; // a dialog of the work is up: the user is not waiting
    bool m_indicatorDue = false; // the work has run long enough to show that it is busy
};
