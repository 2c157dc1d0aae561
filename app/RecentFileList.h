// The four most recent files, kept in the settings store ("Recent File List", File1 to
// File4, most recent first) and shown in the File menus: "Recent File", grayed, while the
// list is empty, else one numbered item per file (commands 57616 to 57619).
#pragma once

#include <QObject>
#include <QStringList>

#include <array>

class QAction;
class QMenu;

class RecentFileList : public QObject {
    Q_OBJECT
public:
    static constexpr int SIZE = 4;

    explicit RecentFileList(QObject* parent);

    const QStringList& Files() const { return m_files; }
    void Add(const QString& path);
    void Remove(const QString& path);

    // Puts the list's items into a File menu; each menu that has them follows the list.
    void AddToMenu(QMenu& menu);

signals:
    void OpenRequested(const QString& path);

private:
    void Save() const;
    void Refresh();

    QStringList m_files;
    QAction* m_placeholder;
    std::array<QAction*, SIZE> m_items{};
};
