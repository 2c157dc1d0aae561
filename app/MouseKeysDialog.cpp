/*
 * Builds the rows of the Mouse and keys table and shows them in a read-only dialog. Rows first
 * copies the fixed mouse rows, then walks the frame's actions and turns each action that has a
 * shortcut into a row of its keys and its menu text. The constructor calls Rows once and fills a
 * two-column table from the result, sizing the dialog to the columns. The key rows are read from
 * the actions when the dialog is made, so a shortcut changed later shows only in a dialog made
 * after the change.
 */
#include "app/MouseKeysDialog.h"

#include "app/FrameActions.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>


namespace {

// The mouse on the graphs, as the panes' tooltips say it pane by pane.
const char* const MOUSE_ROWS[][2] = {
    {"Pointer over a graph", "the values under it in the status bar"},
    {"Drag on a spectrum", "pans it while the mouse moves"},
    {"Wheel over a spectrum", "zooms it in 1-1.5-2-3-5-7 steps about the frequency under the mouse"},
    {"Click on the PPM sweep", "sets the sample-rate error (the magenta line)"},
    {"Click on the I/Q-rotate graph", "sets the LO rotation in degrees"},
    {"Click on the cyclic-extension fold", "sets the window shift"},
    {"Shift-drag on a spectrum", "with the calibration curve shown: moves the curve by the vertical drag"},
    {"Ctrl-click on a spectrum", "with the calibration curve shown: removes the nearest point"},
    {"Ctrl+Shift-click on a spectrum", "with the calibration curve shown: removes every point"},
    {"Right-click on a graph", "the pane's menu: parameters and Reset View"},
    {"Files dropped on the window", "are opened, each in its own tab"},
};

// Drops every '&' mnemonic marker from menu text, so "&Open..." becomes "Open..."; a doubled "&&"
// is removed whole as well.
QString PlainText(QString text)
{
    return text.remove(QLatin1Char('&'));
}

} // namespace

QList<QPair<QString, QString>> MouseKeysDialog::Rows(const FrameActions& actions)
{
    QList<QPair<QString, QString>> rows;
    for (const auto& row : MOUSE_ROWS)
        rows.append({QString::fromLatin1(row[0]), QString::fromLatin1(row[1])});
    // Keys in the order of their command numbers, which groups the shell's and ours.
    for (const auto& [command, action] : actions.All()) {
        QStringList keys;
        for (const QKeySequence& key : action->shortcuts())
            keys.append(key.toString(QKeySequence::NativeText));
        // An action without any shortcut gets no row, so only commands reachable by a key are
        // listed.
        if (keys.isEmpty())
            continue;
        QString what = PlainText(action->text());
        // A WidgetWithChildrenShortcut key fires only while focus is inside the widget that holds
        // the action, which the row marks as a graph pane's key.
        if (action->shortcutContext() == Qt::WidgetWithChildrenShortcut)
            what += QStringLiteral(" (in a graph pane)");
        // Several keys of one command share a single row, joined by a comma and a space.
        rows.append({keys.join(QStringLiteral(", ")), what});
    }
    return rows;
}

MouseKeysDialog::MouseKeysDialog(const FrameActions& actions, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Mouse and keys"));
    auto* layout = new QVBoxLayout(this);
    const QList<QPair<QString, QString>> rows = Rows(actions);
    // One table row per entry of Rows, with the mouse rows first.
    auto* table = new QTableWidget(static_cast<int>(rows.size()), 2, this);
    table->setObjectName(QStringLiteral("MouseKeysTable"));
    table->setHorizontalHeaderLabels({QStringLiteral("Control"), QStringLiteral("What it does")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setWordWrap(false);
    for (int row = 0; row < rows.size(); ++row) {
        table->setItem(row, 0, new QTableWidgetItem(rows[row].first));
        table->setItem(row, 1, new QTableWidgetItem(rows[row].second));
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The width is the resized columns plus 40 pixels of margin; the height of 520 stays fixed,
    // and the table scrolls when its rows need more.
    resize(table->horizontalHeader()->length() + 40, 520);
}
