/*
 * Keeps the recent-file list in memory and mirrors each change into the settings store and into a
 * fixed set of menu actions. The constructor makes one disabled placeholder and SIZE numbered
 * actions, then loads File1 to FileN, skipping empty and repeated entries. Add and Remove each
 * edit the list, then Save, then Refresh. The same QAction objects go into every File menu through
 * AddToMenu, so one Refresh updates all of those menus at once.
 */
#include "app/RecentFileList.h"

#include "app/Commands.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QSettings>

namespace {
const QString GROUP = QStringLiteral("Recent File List");

// Long paths keep their start and their file name.
QString MenuPath(const QString& path)
{
    // Ampersands are doubled so that Qt does not read them as mnemonics. A 100-character path
    // becomes its first 20 characters, "...", and its last 37: 60 characters in all.
    constexpr int LIMIT = 60;
    QString native = QDir::toNativeSeparators(path);
    native.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (native.size() <= LIMIT)
        return native;
    return native.left(LIMIT / 3) + QStringLiteral("...") + native.right(2 * LIMIT / 3 - 3);
}
} // namespace

RecentFileList::RecentFileList(QObject* parent)
    : QObject(parent), m_placeholder(new QAction(QStringLiteral("Recent File"), this))
{
    m_placeholder->setData(static_cast<int>(CMD_FILE_MRU_FIRST));
    m_placeholder->setEnabled(false);
    for (int i = 0; i < SIZE; ++i) {
        auto* item = new QAction(this);
        item->setData(static_cast<int>(CMD_FILE_MRU_FIRST) + i);
        // The index is checked when the action fires, as the list may have shrunk since the menu
        // was shown.
        connect(item, &QAction::triggered, this, [this, i] {
            if (i < m_files.size())
                emit OpenRequested(m_files[i]);
        });
        m_items[static_cast<size_t>(i)] = item;
    }
    QSettings settings;
    settings.beginGroup(GROUP);
    for (int i = 1; i <= SIZE; ++i) {
        const QString file = settings.value(QStringLiteral("File%1").arg(i)).toString();
        if (!file.isEmpty() && !m_files.contains(file))
            m_files.append(file);
    }
    Refresh();
}

void RecentFileList::Add(const QString& path)
{
    // Removing first moves a reopened file to the top instead of listing it twice.
    m_files.removeAll(path);
    m_files.prepend(path);
    while (m_files.size() > SIZE)
        m_files.removeLast();
    Save();
    Refresh();
}

void RecentFileList::Remove(const QString& path)
{
    if (m_files.removeAll(path) == 0)
        return;
    Save();
    Refresh();
}

void RecentFileList::AddToMenu(QMenu& menu)
{
    menu.addAction(m_placeholder);
    for (QAction* item : m_items)
        menu.addAction(item);
}

void RecentFileList::Save() const
{
    QSettings settings;
    settings.beginGroup(GROUP);
    // Keys past the list's end are removed, so a shorter list does not reload stale entries at the
    // next start.
    for (int i = 0; i < SIZE; ++i) {
        const QString key = QStringLiteral("File%1").arg(i + 1);
        if (i < m_files.size())
            settings.setValue(key, m_files[i]);
        else
            settings.remove(key);
    }
}

void RecentFileList::Refresh()
{
    m_placeholder->setVisible(m_files.isEmpty());
    for (int i = 0; i < SIZE; ++i) {
        QAction* item = m_items[static_cast<size_t>(i)];
        item->setVisible(i < m_files.size());
        if (i < m_files.size())
            item->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(MenuPath(m_files[i])));
    }
}
