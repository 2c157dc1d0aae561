// A campaign's results table (batch's OUT.csv or OUT.jsonl) in a window of its own: every
// row and column, sortable by any column, filtered by the recording's name; a double click
// opens that recording as File > Open does.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

class ResultsTableWindow : public QWidget {
    Q_OBJECT
public:
    using OpenRecording = std::function<void(const QString& path)>;

    // Whether File > Open takes the file as a results table rather than a recording.
    static bool IsTable(const QString& path);

    // Reads the table (its .jsonl, the rows as written; a .csv is read through the .jsonl
    // beside it); false with the reason when there is none to read.
    bool Load(const QString& path, QString* error);

    ResultsTableWindow(OpenRecording open, QWidget* parent);

    QTableView& View() const { return *m_view; }
    QSortFilterProxyModel& Proxy() const { return *m_proxy; }

private:
    void OpenRow(int proxyRow);

    OpenRecording m_open;
    QString m_folder; // the table's: relative recording paths are looked up from here first
    QStandardItemModel* m_model;
    QSortFilterProxyModel* m_proxy;
    QTableView* m_view;
};
