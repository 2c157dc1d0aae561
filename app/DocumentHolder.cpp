/*
 * Owns one document and forwards its repaint requests as a signal. TitleChanged and
 * RepaintRequested are emitted only when the title, busy or cancelled state actually changes.
 */
#include "app/DocumentHolder.h"

#include "document/QuorvaneDoc.h"

#include <QFileInfo>

DocumentHolder::DocumentHolder(std::unique_ptr<CQuorvaneDoc> document)
    : m_doc(document ? std::move(document) : std::make_unique<CQuorvaneDoc>())
{
    // The callback holds this. The destructor clears it, so the document, destroyed after the
    // destructor body, keeps no callback into the holder.
    m_doc->SetUpdateAllViews([this] { emit RepaintRequested(); });
}

DocumentHolder::~DocumentHolder()
{
    m_doc->SetUpdateAllViews(nullptr);
}

void DocumentHolder::SetPath(const QString& path)
{
    m_path = path;
    // The title is the bare file name. An empty path gives an empty title.
    SetTitle(QFileInfo(path).fileName());
}

void DocumentHolder::SetTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit TitleChanged();
}

void DocumentHolder::SetBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // Panes show their last picture, marked, while busy; they catch up afterwards.
    emit RepaintRequested();
}

void DocumentHolder::KeepRecentResults()
{
    // A copy of the document's figures as they are now.
    m_recentResults = m_doc->Results();
}

void DocumentHolder::SetCancelled(bool cancelled)
{
    if (cancelled == m_cancelled)
        return;
    m_cancelled = cancelled;
    emit RepaintRequested();
}
