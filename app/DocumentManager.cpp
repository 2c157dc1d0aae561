/*
 * Keeps each open document with its MDI windows and runs file and document commands through
 * CommandRunner, which does the work away from the user-interface thread while the listed
 * documents are busy. Opening reads a file into a new holder and adopts it only if the read is
 * accepted. Questions the reader cannot ask on the worker thread (raw I/Q settings, a missing
 * SigMF rate, a cut-off recording) are asked here between reads. A document lives as long as its
 * last window, and ForgetWindow drops it. Closing a busy document cancels its work and waits for
 * CommandRunner's Finished before closing.
 */
#include "app/DocumentManager.h"

#include "app/ChildFrame.h"
#include "app/CommandRunner.h"
#include "app/Commands.h"
#include "app/DocumentHolder.h"
#include "app/RecentFileList.h"
#include "app/UserMessages.h"
#include "document/DocumentFile.h"
#include "recording/RawIq.h"
#include "recording/Readers.h"
#include "recording/RefusalText.h"
#include "document/SaveLoss.h"
#include "document/SigmfMeta.h"
#include "document/Workspace.h"
#include "document/QuorvaneDoc.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace {

std::filesystem::path FsPath(const QString& path)
{
    // Encoded with QFile::encodeName, the form Qt uses for file names on this platform.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// One key press moves the spectrum a tenth of its width.
constexpr double PAN_STEP = 0.1;

void ChangeSpectrumView(CQuorvaneDoc& doc, int command)
{
    // Zoom steps by one either way. Pan moves by PAN_STEP, negative to the left. Any other command
    // does nothing.
    switch (command) {
    case CMD_VIEW_RESET:
        doc.ResetSpectrumView();
        break;
    case CMD_VIEW_ZOOM_IN:
    case CMD_VIEW_ZOOM_OUT:
        doc.ZoomSpectrum(command == CMD_VIEW_ZOOM_IN ? 1 : -1);
        break;
    case CMD_VIEW_PAN_LEFT:
    case CMD_VIEW_PAN_RIGHT:
        doc.PanSpectrum(command == CMD_VIEW_PAN_RIGHT ? PAN_STEP : -PAN_STEP);
        break;
    default:
        break;
    }
}

} // namespace

DocumentManager::DocumentManager(QMainWindow& frame, Workspace& workspace, QMdiArea& area, CommandRunner& runner,
                                 RecentFileList& recent)
    : QObject(&frame), m_frame(frame), m_workspace(workspace), m_area(area), m_runner(runner), m_recent(recent)
{
    // Activating another window notifies whatever follows WindowsChanged.
    connect(&area, &QMdiArea::subWindowActivated, this, &DocumentManager::WindowsChanged);
    // Documents whose closing waited for their work close once it has ended, after the
    // command that ran it has finished with them.
    connect(&runner, &CommandRunner::Finished, this, [this] {
        // The zero-delay timer runs CloseWaiting only after the current emission has returned.
        if (!m_closeWhenIdle.isEmpty())
            QTimer::singleShot(0, this, &DocumentManager::CloseWaiting);
    });
}

DocumentManager::~DocumentManager()
{
    // Windows go before their documents, and quietly: the frame is going too.
    disconnect(&m_area, nullptr, this, nullptr);
    for (Entry& entry : m_entries)
        for (CChildFrame* window : entry.windows) {
            disconnect(window, nullptr, this, nullptr);
            delete window;
        }
}

std::vector<DocumentHolder*> DocumentManager::Documents() const
{
    std::vector<DocumentHolder*> documents;
    for (const Entry& entry : m_entries)
        documents.push_back(entry.document.get());
    return documents;
}

std::vector<CChildFrame*> DocumentManager::WindowsOf(const DocumentHolder& document) const
{
    for (const Entry& entry : m_entries)
        if (entry.document.get() == &document)
            return entry.windows;
    return {};
}

CChildFrame* DocumentManager::ActiveChild() const
{
    // The active window, or, while the main window itself is inactive, the current one.
    QMdiSubWindow* window = m_area.activeSubWindow() ? m_area.activeSubWindow() : m_area.currentSubWindow();
    // A sub-window that is not a CChildFrame gives null.
    return qobject_cast<CChildFrame*>(window);
}

DocumentHolder* DocumentManager::ActiveDocument() const
{
    CChildFrame* child = ActiveChild();
    return child ? &child->GetDocument() : nullptr;
}

std::vector<DocumentHolder*> DocumentManager::AllWith(DocumentHolder* extra) const
{
    // Every held document plus one not yet adopted, for work that reads the others.
    std::vector<DocumentHolder*> documents = Documents();
    documents.push_back(extra);
    return documents;
}

bool DocumentManager::OpenFile(const QString& path)
{
    // Made absolute so the same file reached by different relative paths matches an open one.
    const QString full = QFileInfo(path).absoluteFilePath();
    for (const Entry& entry : m_entries)
        if (entry.document->Path() == full && !entry.windows.empty()) {
            m_area.setActiveSubWindow(entry.windows.front());
            const CQuorvaneDoc& doc = entry.document->Doc();
            // A window emptied by a change of length, or a failed reading again, takes the
            // file back in place.
            if (doc.GetRecording().m_channelCount == 0 && !doc.GetRecording().m_isComparison)
                return ReadInto(*entry.document, full, QStringLiteral("Reading %1..."));
            return true;
        }

    auto document = std::make_unique<DocumentHolder>();
    // Titled first, so that the console's heading names the file being read.
    document->SetPath(full);
    // On failure the holder is dropped here, so nothing of the failed read is kept.
    if (!ReadInto(*document, full, QStringLiteral("Reading %1...")))
        return false;
    Adopt(std::move(document));
    return true;
}

int DocumentManager::OpenFiles(const QStringList& paths)
{
    int shown = 0;
    for (const QString& path : paths)
        if (OpenFile(path))
            ++shown;
    return shown;
}

bool DocumentManager::ReadInto(DocumentHolder& document, const QString& path, const QString& what)
{
    // Starts as a failure until the work reports otherwise.
    OpenResult result{OpenStatus::CannotOpen, std::string(), std::string()};
    const QString name = QFileInfo(path).fileName();
    // The reader works on the worker thread, where no question can be asked: a cut-off
    // recording is first declined and noted, then asked about here and read again.
    std::optional<CutOff> cutOff;
    ReadOptions options;
    // A raw I/Q file whose name does not say its sample type and rate is asked about first.
    const RecordingReader* reader = ReaderFor(FsPath(path));
    if (reader && reader->form == RecordingForm::RawIq) {
        const RawIqSettings nameSays = RawIqNameSays(name.toStdString());
        // Asked only when the name lacks a sample format or a positive rate. Declining the
        // question ends the open.
        if (nameSays.format.empty() || nameSays.sampleRate <= 0.0) {
            const std::optional<RawIqSettings> given = AskRawIqSettings(&m_frame, name, nameSays);
            if (!given)
                return false;
            options.raw = *given;
        }
    }
    // Always declines on a first pass and records what it found. The question then comes here, and
    // a second pass accepts.
    options.recoverCutOff = [&cutOff](const CutOff& found) {
        cutOff = found;
        return false;
    };
    // A cancelled reading leaves nothing, and says so in the status bar.
    const auto read = [&] {
        // Either Run failing or a cancel counts as failure. result and options are captured by
        // reference, so each re-read uses the options as they now stand.
        return m_runner.Run(
                   what.arg(name), {&document},
                   [&](DialogHost&) { result = OpenRecording(document.Doc(), FsPath(path), options, m_workspace); },
                   CommandRunner::Kind::Cancellable) &&
               !m_runner.Cancelled();
    };
    if (!read())
        return false;
    // SigMF metadata without the rate: asked like a raw file's, then read again.
    if (result.status == OpenStatus::Refused && result.why == Refusal::SigmfRateMissing) {
        const std::optional<RawIqSettings> given = AskRawIqSettings(&m_frame, name, RawIqSettings(), true);
        if (!given)
            return false;
        // Only the rate is taken from the answer. Any raw settings already in options stay.
        options.raw.sampleRate = given->sampleRate;
        if (!read())
            return false;
    }
    // A refusal after the callback saw a cut-off.
    if (result.status == OpenStatus::Refused && cutOff) {
        const QLocale english(QLocale::English);
        // English grouping, for example 1234567 frames shows as "1,234,567".
        if (!AskYesNo(&m_frame, QStringLiteral("The recording appears cut off: read %1 of %2 frames?")
                                    .arg(english.toString(static_cast<qlonglong>(cutOff->framesPresent)),
                                         english.toString(static_cast<qlonglong>(cutOff->framesClaimed)))))
            return false;
        // The repeated read accepts any cut-off.
        options.recoverCutOff = [](const CutOff&) { return true; };
        if (!read())
            return false;
    }
    if (result.status == OpenStatus::Accepted) {
        // Only an accepted read joins the recent list. A path that fails is removed from it.
        m_recent.Add(path);
        return true;
    }
    // Nothing of a refused or half-read recording stays: the document is empty, and a new
    // one goes with its holder.
    TellCannotRead(name, result);
    m_recent.Remove(path);
    return false;
}

void DocumentManager::TellCannotRead(const QString& name, const OpenResult& result)
{
    // Prefers a plain-language refusal with the reader's own words below it, then the result's
    // message, and finally a pointer to the console.
    QString why = QString::fromStdString(result.message);
    if (result.status == OpenStatus::Refused && !result.refusal.empty())
        why = QString::fromStdString(PlainRefusal(result.why, result.refusal)) +
              QStringLiteral("\n\nThe reader said: %1").arg(QString::fromStdString(result.refusal));
    else if (why.isEmpty())
        why = QStringLiteral("The reader refused it; the console says why.");
    TellUser(&m_frame, CannotReadText(name, why));
}

bool DocumentManager::NewDocument()
{
    auto document = std::make_unique<DocumentHolder>();
    // Titled first, so that the console's heading names it.
    document->SetTitle(QStringLiteral("Quorvane%1").arg(m_untitledCount + 1));
    bool kept = false;
    // Making a comparison reads the other documents, so they are busy as well.
    if (!m_runner.Run(QStringLiteral("Making a new document..."), AllWith(document.get()),
                      [&](DialogHost& host) { kept = document->Doc().OnNewDocument(host, m_workspace); },
                      CommandRunner::Kind::Cancellable))
        return false;
    if (!kept || m_runner.Cancelled())
        return false;
    ++m_untitledCount;
    // A simulated recording exists nowhere else until it is saved.
    const CQuorvaneDoc& doc = document->Doc();
    // A comparison is named by what it compares.
    if (const std::string compared = doc.ComparisonTitle(); !compared.empty())
        document->SetTitle(QString::fromStdString(compared));
    // Marked modified only when it is not a comparison and has channels, so closing it offers to
    // save.
    document->SetModified(!doc.GetRecording().m_isComparison && doc.GetRecording().m_channelCount > 0);
    Adopt(std::move(document));
    return true;
}

bool DocumentManager::Save(DocumentHolder& document)
{
    if (document.Path().isEmpty())
        return SaveAs(document);
    return WriteTo(document, document.Path());
}

bool DocumentManager::SaveAs(DocumentHolder& document, const QString& path)
{
    QString target = path;
    if (target.isEmpty()) {
        // A new document suggests its title plus ".wav". Otherwise the current path is suggested.
        const QString suggestion = document.Path().isEmpty() ? document.Title() + QStringLiteral(".wav") : document.Path();
        target = QFileDialog::getSaveFileName(&m_frame, QStringLiteral("Save As"), suggestion);
        if (target.isEmpty())
            return false;
    }
    return WriteTo(document, QFileInfo(target).absoluteFilePath());
}

bool DocumentManager::WriteTo(DocumentHolder& document, const QString& path)
{
    // Replacing the file the recording came from with less than it holds needs a yes.
    if (path == document.Path() && QFileInfo::exists(path)) {
        QStringList losses;
        for (const std::string& loss : WhatSavingWouldLose(document.Doc().GetRecording()))
            losses.append(QString::fromStdString(loss));
        if (!losses.isEmpty()) {
            switch (AskBeforeLosing(&m_frame, QFileInfo(path).fileName(), losses)) {
            case LossAnswer::SaveAs:
                // Goes back through the file dialog. Choosing the same path there asks again, and
                // a different one skips the question.
                return SaveAs(document);
            case LossAnswer::Cancel:
                return false;
            case LossAnswer::Replace:
                break;
            }
        }
    }
    SaveResult result{false, std::string()};
    const QString name = QFileInfo(path).fileName();
    if (!m_runner.Run(QStringLiteral("Saving %1...").arg(name), {&document},
                      [&](DialogHost&) { result = SaveRecording(document.Doc(), FsPath(path)); }))
        return false;
    if (!result.written) {
        TellUser(&m_frame, QString::fromStdString(result.message));
        return false;
    }
    // Path, modified flag and recent list change only after a successful write. The title follows
    // the new path.
    document.SetPath(path);
    document.SetModified(false);
    m_recent.Add(path);
    return true;
}

bool DocumentManager::ExportSigmf(DocumentHolder& document)
{
    // The metadata file sits beside the recording, so the recording needs a path.
    if (document.Path().isEmpty()) {
        TellUser(&m_frame, QStringLiteral("SigMF metadata describes a recording in a file: save this one first."));
        return false;
    }
    const std::filesystem::path recording = FsPath(document.Path());
    const std::filesystem::path meta = SigmfMetaPathOf(recording);
    const QString metaName = QString::fromStdString(meta.filename().string());
    // An existing metadata file is replaced only after a yes.
    if (std::filesystem::exists(meta) && !AskYesNo(&m_frame, QStringLiteral("\"%1\" exists. Replace it?").arg(metaName)))
        return false;
    bool written = false;
    std::string error;
    if (!m_runner.Run(QStringLiteral("Writing %1...").arg(metaName), {&document},
                      [&](DialogHost&) { written = WriteSigmfMeta(document.Doc(), recording, "Quorvane", &error); }))
        return false;
    if (!written) {
        TellUser(&m_frame, QStringLiteral("Nothing was written: %1.").arg(QString::fromStdString(error)));
        return false;
    }
    m_frame.statusBar()->showMessage(QStringLiteral("Wrote %1").arg(QString::fromStdString(meta.string())));
    return true;
}

bool DocumentManager::OfferToSave(DocumentHolder& document)
{
    // True means the caller may go on: the document was unmodified, saved or discarded. A failed
    // or cancelled save gives false.
    if (!document.IsModified())
        return true;
    switch (AskSaveChanges(&m_frame, document.Title())) {
    case SaveAnswer::Save:
        return Save(document);
    case SaveAnswer::Discard:
        return true;
    case SaveAnswer::Cancel:
        break;
    }
    return false;
}

bool DocumentManager::FreeToClose(DocumentHolder& document)
{
    if (!document.IsBusy())
        return true;
    // Always returns false for a busy document. A yes cancels its work and queues it once in
    // m_closeWhenIdle, and CloseWaiting closes it later.
    if (AskYesNo(&m_frame, QStringLiteral("%1 is busy: %2.\n\nStop the work and close it?")
                               .arg(document.Title(), m_runner.StatusText()))) {
        m_runner.Cancel();
        if (!m_closeWhenIdle.contains(&document))
            m_closeWhenIdle.append(&document);
    }
    return false;
}

void DocumentManager::CloseWaiting()
{
    // Still busy: the list stays for the next Finished.
    if (m_runner.IsBusy())
        return;
    // Taken out first, because CloseDocument may add to the list again through FreeToClose.
    // QPointer skips holders already gone.
    const QList<QPointer<DocumentHolder>> waiting = std::exchange(m_closeWhenIdle, {});
    for (const QPointer<DocumentHolder>& document : waiting)
        if (document)
            CloseDocument(*document);
}

bool DocumentManager::MayCloseWindow(CChildFrame& window)
{
    if (!FreeToClose(window.GetDocument()))
        return false;
    // A document's other windows close without a question. While CloseDocument closes them itself,
    // m_closingAsked skips the question it has already asked.
    if (m_closingAsked || WindowsOf(window.GetDocument()).size() > 1)
        return true;
    return OfferToSave(window.GetDocument());
}

bool DocumentManager::CloseDocument(DocumentHolder& document)
{
    if (!FreeToClose(document) || !OfferToSave(document))
        return false;
    // Held across the closes, so each window's close guard skips the save question.
    m_closingAsked = true;
    // WindowsOf returns a copy, so ForgetWindow changing the entry does not disturb this loop.
    for (CChildFrame* window : WindowsOf(document))
        window->close();
    m_closingAsked = false;
    return true;
}

bool DocumentManager::CloseAll()
{
    // Stops at the first document that stays open. Those closed before it stay closed.
    for (DocumentHolder* document : Documents())
        if (!CloseDocument(*document))
            return false;
    return true;
}

CChildFrame* DocumentManager::NewWindow(DocumentHolder& document)
{
    CChildFrame* window = AddWindow(document);
    // Renumbered so that titles carry window numbers once a document has more than one window.
    RenumberWindows(document);
    return window;
}

DocumentHolder& DocumentManager::Adopt(std::unique_ptr<DocumentHolder> document)
{
    DocumentHolder& held = *document;
    connect(&held, &DocumentHolder::TitleChanged, this, &DocumentManager::WindowsChanged);
    // The entry owns the holder from here, and its first window is added at once.
    m_entries.push_back({std::move(document), {}});
    AddWindow(held);
    return held;
}

CChildFrame* DocumentManager::AddWindow(DocumentHolder& document)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.document.get() == &document; });
    if (it == m_entries.end())
        return nullptr;
    auto* window = new CChildFrame(document);
    it->windows.push_back(window);
    // Every window asks MayCloseWindow before it closes.
    window->SetCloseGuard([this](CChildFrame& frame) { return MayCloseWindow(frame); });
    // Work a window starts runs through the same runner, with only its own document busy.
    window->SetWorkRunner([this, held = &document](const QString& what, const std::function<void()>& work) {
        return m_runner.Run(what, {held}, [&work](DialogHost&) { work(); });
    });
    connect(window, &CChildFrame::CommandRequested, this,
            [this](DocumentHolder* held, int command) { RunDocumentCommand(*held, command); });
    // Captures the holder rather than asking the dying window for its document.
    connect(window, &QObject::destroyed, this, [this, held = &document](QObject* gone) { ForgetWindow(held, gone); });
    m_area.addSubWindow(window);
    window->showMaximized();
    m_area.setActiveSubWindow(window);
    emit WindowsChanged();
    return window;
}

void DocumentManager::ForgetWindow(DocumentHolder* document, QObject* window)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.document.get() == document; });
    if (it == m_entries.end())
        return;
    // Matched by address, since the window is already being destroyed.
    std::erase_if(it->windows, [window](CChildFrame* w) { return static_cast<QObject*>(w) == window; });
    // A document lives as long as its last window.
    if (it->windows.empty())
        m_entries.erase(it);
    else
        RenumberWindows(*document);
    emit WindowsChanged();
}

void DocumentManager::RenumberWindows(const DocumentHolder& document)
{
    const std::vector<CChildFrame*> windows = WindowsOf(document);
    // A lone window gets 0. Three windows get 1, 2 and 3.
    for (size_t i = 0; i < windows.size(); ++i)
        windows[i]->UpdateTitle(windows.size() > 1 ? static_cast<int>(i) + 1 : 0);
}

void DocumentManager::RunDocumentCommand(DocumentHolder& document, int command)
{
    switch (command) {
    // The menu and set variants of each dialog go the same way.
    case CMD_VIEW_PARAMS:
    case CMD_SET_VIEW_PARAMS:
        m_runner.Run(QStringLiteral("Redrawing %1...").arg(document.Title()), {&document},
                     [&](DialogHost& host) { document.Doc().OnViewParams(host); });
        break;
    case CMD_ANALYSIS_PARAMS:
    case CMD_SET_ANALYSIS_PARAMS:
        AnalyseAgain(document);
        break;
    default:
        // Spectrum view commands run as a redraw on the document.
        if (IsSpectrumViewCommand(command))
            m_runner.Run(QStringLiteral("Redrawing %1...").arg(document.Title()), {&document},
                         [&](DialogHost&) { ChangeSpectrumView(document.Doc(), command); });
        break;
    }
}

void DocumentManager::AnalyseAgain(DocumentHolder& document)
{
    CQuorvaneDoc& doc = document.Doc();
    // A new maximum length empties the document; the recording is then read again from its
    // file, or made again from its generator values, in the same window.
    const bool again = !doc.GetRecording().m_isComparison && (!document.Path().isEmpty() || doc.GetRecording().m_generated);
    // Starts as Accepted, so a message appears only when a read again actually ran and failed.
    OpenResult result{OpenStatus::Accepted, std::string(), std::string()};
    AnalysisParamsOutcome outcome = AnalysisParamsOutcome::Kept;
    const bool ran = m_runner.Run(QStringLiteral("Analysing %1...").arg(document.Title()), {&document}, [&](DialogHost& host) {
        // A cancel stops the analysis before OnAnalysisParams returns its outcome.
        outcome = AnalysisParamsOutcome::Analysed;
        outcome = doc.OnAnalysisParams(host);
        if (outcome != AnalysisParamsOutcome::LengthChanged)
            return;
        // The new maximum length becomes the application's default, which the read uses.
        m_workspace.m_analysisDefaults.CopyFrom(doc.AnalysisParams());
        if (again)
            result = ReadAgain(doc, document.Path().isEmpty() ? std::filesystem::path() : FsPath(document.Path()),
                               m_workspace);
    }, CommandRunner::Kind::Cancellable);
    if (!ran)
        return;
    // A cancelled analysis leaves the figures of the one before, marked as such until the
    // next one ends; a cancelled reading again leaves the document empty.
    if (m_runner.Cancelled())
        document.SetCancelled(outcome != AnalysisParamsOutcome::LengthChanged);
    else if (outcome != AnalysisParamsOutcome::Kept)
        document.SetCancelled(false);
    // Named by the document's title, since a generated recording has no path.
    if (result.status != OpenStatus::Accepted)
        TellCannotRead(document.Title(), result);
}
