// The documents of the main window and their windows, as a multiple-document framework
// keeps them: opening, making, saving and closing documents, extra windows on one
// document, and the document commands of panes and menus. Every command that touches a
// document runs through the CommandRunner, one at a time.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CChildFrame;
class CommandRunner;
class DocumentHolder;
class QMainWindow;
class QMdiArea;
class RecentFileList;
struct OpenResult;
struct Workspace;

class DocumentManager : public QObject {
    Q_OBJECT
public:
    DocumentManager(QMainWindow& frame, Workspace& workspace, QMdiArea& area, CommandRunner& runner,
                    RecentFileList& recent);
    ~DocumentManager() override;

    std::vector<DocumentHolder*> Documents() const;
    std::vector<CChildFrame*> WindowsOf(const DocumentHolder& document) const;
    CChildFrame* ActiveChild() const;
    DocumentHolder* ActiveDocument() const;

    // File > Open of one file: a window on the recording, or a message saying why and no
    // document when the file is refused or cannot be read. A file already open brings its
    // window forward, and is read into it again when that window is empty. True when a
    // window shows the recording.
    bool OpenFile(const QString& path);
    // Several files, as Open with many chosen, a drop or the command line give them: each
    // as OpenFile, a refusal not stopping the others. How many windows show a recording.
    int OpenFiles(const QStringList& paths);
    // File > New: a comparison or a simulated recording, or nothing when cancelled.
    bool NewDocument();
    // File > Save: to the document's file, or as Save As when it has none.
    bool Save(DocumentHolder& document);
    // File > Save As; asks for the name when `path` is empty. Nothing written is reported.
    bool SaveAs(DocumentHolder& document, const QString& path = {});
    // File > Export > SigMF Metadata: the analysis as a .sigmf-meta beside the recording's
    // file, after asking before one is replaced. False, with a message, when nothing was
    // written.
    bool ExportSigmf(DocumentHolder& document);
    // File > Close: every window of the document, after offering to save it.
    bool CloseDocument(DocumentHolder& document);
    // Before quitting: false when the user chose to keep a document open.
    bool CloseAll();
    // Window > New Window: another window on the same document.
    CChildFrame* NewWindow(DocumentHolder& document);
    // Shows a document made elsewhere in a new window and keeps it.
    DocumentHolder& Adopt(std::unique_ptr<DocumentHolder> document);

    // "View Params" / "Set View Params", "Analysis Params" / "Set Analysis Params" and the
    // spectrum view's Reset View, zoom and pan.
    void RunDocumentCommand(DocumentHolder& document, int command);

signals:
    // A window opened, closed or came to the front.
    void WindowsChanged();

private:
    CChildFrame* AddWindow(DocumentHolder& document);
    bool MayCloseWindow(CChildFrame& window);
    // True when nothing works on the document; otherwise asks whether to stop the work and
    // close it once stopped.
    bool FreeToClose(DocumentHolder& document);
    void CloseWaiting();
    bool OfferToSave(DocumentHolder& document);
    void ForgetWindow(DocumentHolder* document, QObject* window);
    void RenumberWindows(const DocumentHolder& document);
    bool WriteTo(DocumentHolder& document, const QString& path);
    // Reads `path` into the document through the runner; a file that cannot be read is
    // explained to the user and leaves the document empty.
    bool ReadInto(DocumentHolder& document, const QString& path, const QString& what);
    void TellCannotRead(const QString& name, const OpenResult& result);
    void AnalyseAgain(DocumentHolder& document);
    std::vector<DocumentHolder*> AllWith(DocumentHolder* extra) const;

    QMainWindow& m_frame;
    Workspace& m_workspace; // the frame's
    QMdiArea& m_area;
    CommandRunner& m_runner;
    RecentFileList& m_recent;
    struct Entry {
        std::unique_ptr<DocumentHolder> document;
        std::vector<CChildFrame*> windows;
    };
    std::vector<Entry> m_entries;
    int m_untitledCount = 0;
    bool m_closingAsked = false; // the document's save question is already answered
    QList<QPointer<DocumentHolder>> m_closeWhenIdle; // to close once the work on them ends
};
