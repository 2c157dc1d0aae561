/*
 * Shows a document's result rows in a dock widget: a one-column list at either side, or a strip of
 * four label-value pairs along the top or bottom. SetDocument wires the document's repaint and
 * title signals to Refresh, Refresh picks the rows and banner text from the document's state, and
 * Lay rebuilds the whole widget tree from them. The dockLocationChanged handler stores the chosen
 * area in settings and KeptArea reads it back. The copy shortcut and the context menu both put the
 * current rows on the clipboard as text.
 */
#include "app/ResultsPanel.h"

#include "app/DocumentHolder.h"
#include "document/QuorvaneDoc.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QScrollArea>
#include <QSettings>

#include <memory>

namespace {
const QString AREA_KEY = QStringLiteral("ResultsPanel/Area");
// Rows side by side when the panel is a strip along the top or bottom.
constexpr int STRIP_COLUMNS = 4;
// Characters a value line takes in the narrow list beside the graphs; fewer for the
// headline figures, which are larger.
constexpr int NARROW_VALUE_WIDTH = 30;
// Headline values are drawn bold at 1.2 times the size, so fewer characters fit on a line.
constexpr int NARROW_HEADLINE_WIDTH = 24;

struct AreaChoice {
    const char* text;
    Qt::DockWidgetArea area;
};
// KeptArea accepts only these areas from the settings, and the context menu lists them in this
// order.
constexpr AreaChoice AREAS[] = {{"Dock at the &Right", Qt::RightDockWidgetArea},
                                {"Dock at the &Left", Qt::LeftDockWidgetArea},
                                {"Strip at the &Top", Qt::TopDockWidgetArea},
                                {"Strip at the &Bottom", Qt::BottomDockWidgetArea}};
} // namespace

ResultsPanel::ResultsPanel(QMainWindow& frame)
    : QDockWidget(QStringLiteral("Results"), &frame), m_frame(frame), m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("ResultsPanel"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    setWidget(m_scroll);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &ResultsPanel::ShowMenu);
    auto* copy = new QAction(QStringLiteral("&Copy Figures"), this);
    copy->setObjectName(QStringLiteral("CopyFigures"));
    copy->setShortcut(QKeySequence::Copy);
    // Scoped to the panel and its children, so Ctrl+C copies the figures only while the focus is
    // inside the panel.
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, &ResultsPanel::CopyFigures);
    addAction(copy);
    connect(this, &QDockWidget::dockLocationChanged, this, [this](Qt::DockWidgetArea area) {
        // A floating panel reports no area, and the last docked area stays stored.
        if (area == Qt::NoDockWidgetArea)
            return;
        QSettings().setValue(AREA_KEY, static_cast<int>(area));
        const bool strip = area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
        // The body is rebuilt only on a switch between list and strip, not on every move.
        if (strip != m_strip) {
            m_strip = strip;
            Lay();
        }
    });
    Refresh();
}

Qt::DockWidgetArea ResultsPanel::KeptArea()
{
    // An unknown stored value, like a missing one, falls back to the right side.
    const int kept = QSettings().value(AREA_KEY, static_cast<int>(Qt::RightDockWidgetArea)).toInt();
    for (const AreaChoice& choice : AREAS)
        if (choice.area == kept)
            return choice.area;
    return Qt::RightDockWidgetArea;
}

void ResultsPanel::MoveTo(Qt::DockWidgetArea area)
{
    // Ending floating first brings a floating panel back into the frame at the chosen area.
    setFloating(false);
    m_frame.addDockWidget(area, this);
    show();
}

void ResultsPanel::SetDocument(DocumentHolder* document)
{
    // The same document again: nothing to rewire or redraw.
    if (document == m_document)
        return;
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    if (document) {
        // Queued: the document asks from whichever thread its work runs on.
        connect(document, &DocumentHolder::RepaintRequested, this, &ResultsPanel::Refresh, Qt::QueuedConnection);
        connect(document, &DocumentHolder::TitleChanged, this, &ResultsPanel::Refresh);
    }
    Refresh();
}

void ResultsPanel::Refresh()
{
    // A document at work is not read: the figures taken as the work began stand in, marked
    // as stale, until its end of work asks again.
    m_stale = m_document && m_document->IsBusy();
    m_banner.clear();
    // Busy is checked before cancelled, so a run started after a cancel shows the recomputing
    // banner.
    if (m_stale)
        m_banner = QStringLiteral("Recomputing\u2026 the figures are from before");
    else if (m_document && m_document->WasCancelled())
        m_banner = QStringLiteral("Cancelled: the figures are from the previous run");
    // Without a document a single row stands in, and no banner is set.
    if (m_document)
        m_rows = ResultRows(m_stale ? m_document->RecentResults() : m_document->Doc().Results(), m_document->Title());
    else
        m_rows = {{QStringLiteral("Recording"), QStringLiteral("no document open")}};
    Lay();
}

void ResultsPanel::Lay()
{
    // A fresh body each time, so that no stretch or size of an earlier layout lingers.
    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    const int perLine = m_strip ? STRIP_COLUMNS : 1;
    const int first = m_banner.isEmpty() ? 0 : 1;
    if (first) {
        auto* banner = new QLabel(m_banner, body);
        banner->setObjectName(QStringLiteral("ResultsBanner"));
        banner->setWordWrap(true);
        banner->setStyleSheet(QStringLiteral("QLabel { background: #fff3c4; color: #5a4300; padding: 3px; }"));
        grid->addWidget(banner, 0, 0, 1, perLine * 2);
    }
    // Stale figures are greyed, as disabled text is.
    body->setEnabled(!m_stale);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const ResultRow& row = m_rows[i];
        auto* label = new QLabel(row.label + QLatin1Char(':'), body);
        // A narrow list keeps to its width: long values and remarks in brackets take
        // lines of their own.
        const QString text =
            m_strip ? row.value
                    : WrappedValue(row.value, row.headline ? NARROW_HEADLINE_WIDTH : NARROW_VALUE_WIDTH);
        auto* value = new QLabel(text, body);
        value->setObjectName(QStringLiteral("Value:") + row.label);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (row.headline) {
            QFont bold = value->font();
            bold.setBold(true);
            bold.setPointSizeF(bold.pointSizeF() * 1.2);
            value->setFont(bold);
            label->setFont(bold);
        }
        // Rows fill the lines left to right: in a strip, row 5 goes to line first + 1 and pair 1
        // (grid columns 2 and 3); in the list each row has its own line.
        const int line = first + static_cast<int>(i) / perLine;
        const int column = static_cast<int>(i) % perLine * 2;
        grid->addWidget(label, line, column, Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(value, line, column + 1, Qt::AlignLeft | Qt::AlignTop);
    }
    // Only the value columns (odd numbers) stretch, so labels keep their width; the empty line
    // after the last row takes the spare height and keeps the rows at the top.
    for (int column = 0; column < perLine * 2; ++column)
        grid->setColumnStretch(column, column % 2);
    grid->setRowStretch(grid->rowCount(), 1);
    // takeWidget hands ownership back, so the old body is deleted here.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(body);
}

QString ResultsPanel::Value(const QString& label) const
{
    // The first row with that label wins; an unknown label gives an empty string.
    for (const ResultRow& row : m_rows)
        if (row.label == label)
            return row.value;
    return {};
}

void ResultsPanel::CopyFigures() const
{
    QApplication::clipboard()->setText(ResultRowsText(m_rows));
}

void ResultsPanel::ShowMenu(const QPoint& at)
{
    QMenu menu;
    connect(menu.addAction(QStringLiteral("&Copy Figures")), &QAction::triggered, this, &ResultsPanel::CopyFigures);
    menu.addSeparator();
    const Qt::DockWidgetArea current = m_frame.dockWidgetArea(this);
    for (const AreaChoice& choice : AREAS) {
        QAction* item = menu.addAction(QString::fromLatin1(choice.text));
        item->setCheckable(true);
        // No area is checked while the panel floats.
        item->setChecked(!isFloating() && current == choice.area);
        connect(item, &QAction::triggered, this, [this, area = choice.area] { MoveTo(area); });
    }
    // exec blocks until the menu closes; the menu, and the actions it owns, are destroyed on
    // return.
    menu.exec(mapToGlobal(at));
}
