/*
 * Shows a batch's results table in a sortable, filtered window. Load fills a QStandardItemModel
 * from the .jsonl beside the chosen file, with one cell for each TableColumns column. A
 * QSortFilterProxyModel sits between that model and the view. A double click maps the view's row
 * back to the model and hands the recording's path to the OpenRecording callback. Load has to run
 * first, since it sets the folder against which relative names are looked up.
 */
#include "app/ResultsTableWindow.h"

#include "export/ResultsTable.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <fstream>

namespace {

// A cell as the table holds it: numbers as numbers, so that the columns sort by value.
QStandardItem* Cell(const nlohmann::json& value)
{
    // Numbers are stored under DisplayRole as qlonglong or double, not as text, so the proxy
    // compares them by value and 9 sorts before 10. Other non-null JSON shows as its dumped text,
    // and null leaves the cell empty.
    auto* item = new QStandardItem;
    if (value.is_number_integer() || value.is_number_unsigned())
        item->setData(QVariant::fromValue(value.get<qlonglong>()), Qt::DisplayRole);
    else if (value.is_number())
        item->setData(value.get<double>(), Qt::DisplayRole);
    else if (value.is_string())
        item->setText(QString::fromStdString(value.get<std::string>()));
    else if (!value.is_null())
        item->setText(QString::fromStdString(value.dump()));
    item->setEditable(false);
    return item;
}

} // namespace

bool ResultsTableWindow::IsTable(const QString& path)
{
    return path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ||
           path.endsWith(QStringLiteral(".jsonl"), Qt::CaseInsensitive);
}

ResultsTableWindow::ResultsTableWindow(OpenRecording open, QWidget* parent)
    : QWidget(parent, Qt::Window), m_open(std::move(open)), m_model(new QStandardItemModel(this)),
      m_proxy(new QSortFilterProxyModel(this)), m_view(new QTableView(this))
{
    // Closing the window frees it, so a table lives only as long as its window.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* filter = new QLineEdit(this);
    filter->setPlaceholderText(QStringLiteral("Show only recordings whose name holds..."));
    filter->setClearButtonEnabled(true);
    m_proxy->setSourceModel(m_model);
    // Only the first column is filtered, the same column OpenRow reads as the recording's path,
    // and the typed text may match anywhere in it regardless of case.
    m_proxy->setFilterKeyColumn(0);
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    connect(filter, &QLineEdit::textChanged, m_proxy, &QSortFilterProxyModel::setFilterFixedString);
    m_view->setModel(m_proxy);
    // Rows in the table's order until a column's header is clicked.
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling sorting sorts at once by the current indicator, so the indicator has to be cleared
    // first or the rows would be reordered on load.
    m_view->setSortingEnabled(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setAlternatingRowColors(true);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_view->setToolTip(QStringLiteral("Double-click a row to open its recording"));
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { OpenRow(index.row()); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filter);
    layout->addWidget(m_view);
    resize(1100, 500);
}

bool ResultsTableWindow::Load(const QString& path, QString* error)
{
    const QFileInfo info(path);
    // Both extensions lead here: /runs/OUT.csv and /runs/OUT.jsonl both become /runs/OUT.jsonl.
    // completeBaseName keeps inner dots, so a.b.csv gives a.b.jsonl.
    const QString jsonl = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".jsonl");
    if (!std::ifstream(jsonl.toStdString())) {
        *error = QStringLiteral("%1 is not a results table of batch: there is no %2 beside it.")
                     .arg(info.fileName(), QFileInfo(jsonl).fileName());
        return false;
    }
    const std::vector<TableRow> rows = ReadTableRows(jsonl.toStdString());
    m_model->clear();
    QStringList headers;
    for (const std::string& column : TableColumns())
        headers << QString::fromStdString(column);
    m_model->setHorizontalHeaderLabels(headers);
    for (const TableRow& row : rows) {
        // The line is parsed without exceptions, so a line that is not a JSON object still adds a
        // row, with every cell empty.
        const nlohmann::json json = nlohmann::json::parse(row.json, nullptr, false);
        QList<QStandardItem*> cells;
        for (const std::string& column : TableColumns())
            cells << Cell(json.is_object() && json.contains(column) ? json[column] : nlohmann::json());
        m_model->appendRow(cells);
    }
    m_folder = info.absolutePath();
    setWindowTitle(QStringLiteral("%1 - %2 recordings").arg(info.fileName()).arg(rows.size()));
    m_view->resizeColumnsToContents();
    return true;
}

void ResultsTableWindow::OpenRow(int proxyRow)
{
    // The view counts rows in sorted, filtered order, so the row is mapped through the proxy to
    // the model row, whose first cell holds the name.
    const QString file = m_model->item(m_proxy->mapToSource(m_proxy->index(proxyRow, 0)).row(), 0)->text();
    // A batch names recordings as it was given them, relative to where it ran: most often
    // where the table is.
    QString path = file;
    // A relative name is joined to the table's folder only if that file exists there; for example,
    // rec/a.wav beside /runs/OUT.csv becomes /runs/rec/a.wav. Otherwise the name goes to the
    // callback unchanged.
    if (QFileInfo(file).isRelative() && QFileInfo::exists(QDir(m_folder).filePath(file)))
        path = QDir(m_folder).filePath(file);
    m_open(path);
}
