// Document windows: which pane shows which graph and how the panes are sized for 1 to 10
// graphs, the space of hidden panes given back, pane keys, and printing a pane.
#include "AppTestSupport.h"

#include "app/ChildFrame.h"
#include "app/Commands.h"
#include "app/DocumentHolder.h"
#include "app/DocumentManager.h"
#include "app/MainFrame.h"
#include "app/PanePrinter.h"
#include "app/QuorvaneApp.h"
#include "app/QuorvaneView.h"
#include "app/WindowsDialog.h"
#include "graphs/Graph.h"

#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QPrinter>
#include <QSplitter>
#include <QtTest>

class PanesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void PanesShowSlotsInReadingOrder_data();
    void PanesShowSlotsInReadingOrder();
    void AnEmptyDocumentShowsOneBlankPane();
    void HiddenRowsGiveTheirSpaceBackAtTheNextPaint();
    void PaneKeysMoveBetweenShownPanes();
    void APanePrintsToPdf();
    void PrintJobsAreNamedAfterTheirPane();
    void ASecondWindowShowsTheSameDocument();
    void TheWindowListActivatesAndClosesWindows();

private:
    // A window on a document with `graphs` graphs, painted at a fixed size.
    CChildFrame& ShowDocument(int graphs);
    void Settle();

    TestSettings m_settings;
    std::unique_ptr<CQuorvaneApp> m_app;
};

void PanesTest::init()
{
    m_app = std::make_unique<CQuorvaneApp>();
    QVERIFY(m_app->InitInstance({QStringLiteral("quorvane")}));
    m_app->MainFrame()->resize(1000, 800);
}

void PanesTest::cleanup()
{
    m_app.reset();
}

void PanesTest::Settle()
{
    // A paint asks for the layout, the layout brings another paint.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(10);
    }
}

CChildFrame& PanesTest::ShowDocument(int graphs)
{
    auto held = std::make_unique<DocumentHolder>(DocumentWithGraphs(graphs));
    held->SetTitle(QStringLiteral("Graphs"));
    DocumentHolder& document = m_app->MainFrame()->Documents().Adopt(std::move(held));
    CChildFrame& window = *m_app->MainFrame()->Documents().WindowsOf(document).front();
    [&] { QVERIFY(QTest::qWaitForWindowExposed(m_app->MainFrame())); }();
    Settle();
    return window;
}

void PanesTest::PanesShowSlotsInReadingOrder_data()
{
    QTest::addColumn<int>("graphs");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    const int grid[][3] = {{1, 1, 1}, {2, 2, 1}, {3, 2, 2}, {4, 2, 2}, {5, 3, 2},
                           {6, 3, 2}, {7, 3, 2}, {8, 3, 2}, {9, 3, 2}, {10, 3, 2}};
    for (const auto& g : grid)
        QTest::addRow("%d graphs", g[0]) << g[0] << g[1] << g[2];
}

void PanesTest::PanesShowSlotsInReadingOrder()
{
    QFETCH(int, graphs);
    QFETCH(int, rows);
    QFETCH(int, cols);
    CChildFrame& window = ShowDocument(graphs);
    const SplitterSizes sizes = window.CurrentSizes();
    for (int row = 0; row < PANE_ROWS; ++row) {
        const bool shown = row < rows;
        QVERIFY2((sizes.rowHeights[static_cast<size_t>(row)] > 0) == shown, qPrintable(QString::number(row)));
        for (int col = 0; col < PANE_COLS; ++col) {
            // A last row with one graph left shows it across the whole width.
            const int inRow = row == rows - 1 ? std::min(cols, graphs - row * cols) : cols;
            const bool paneShown = shown && col < inRow;
            if (shown)
                QCOMPARE(sizes.colWidths[static_cast<size_t>(row)][static_cast<size_t>(col)] > 0, paneShown);
            CQuorvaneView* view = window.Pane(row, col);
            if (paneShown)
                QCOMPARE(view->m_graphIndex, row * cols + col);
        }
    }
    // Shown rows and columns share the window equally.
    QVERIFY(std::abs(sizes.rowHeights[0] - sizes.rowHeights[static_cast<size_t>(rows - 1)]) <= 1);
    QVERIFY(std::abs(sizes.colWidths[0][0] - sizes.colWidths[0][static_cast<size_t>(cols - 1)]) <= 1);
    // Each of the first six graphs was painted into its pane; later ones never are.
    for (int slot = 0; slot < graphs; ++slot) {
        bool painted = false;
        for (int row = 0; row < PANE_ROWS; ++row)
            for (int col = 0; col < PANE_COLS; ++col)
                if (const CQuorvaneView* view = window.Pane(row, col); view->m_graphIndex == slot)
                    painted = painted || !view->Painted().plot.IsEmpty();
        QCOMPARE(painted, slot < 6);
    }
}

void PanesTest::AnEmptyDocumentShowsOneBlankPane()
{
    CChildFrame& window = ShowDocument(0);
    const SplitterSizes sizes = window.CurrentSizes();
    QVERIFY(sizes.rowHeights[0] > 0 && sizes.colWidths[0][0] > 0);
    QCOMPARE(sizes.rowHeights[1] + sizes.rowHeights[2] + sizes.colWidths[0][1], 0);
    // A pane with nothing to show paints nothing and keeps its slot unknown.
    QCOMPARE(window.Pane(0, 0)->m_graphIndex, -2);
}

void PanesTest::HiddenRowsGiveTheirSpaceBackAtTheNextPaint()
{
    CChildFrame& window = ShowDocument(2);
    const SplitterSizes before = window.CurrentSizes();
    auto* rows = qobject_cast<QSplitter*>(window.widget());
    QVERIFY(rows);
    // The user drags the bottom bar up and uncovers the hidden third row.
    rows->setSizes({before.rowHeights[0], before.rowHeights[1] - 100, 100});
    window.Pane(0, 0)->update();
    Settle();
    const SplitterSizes after = window.CurrentSizes();
    QCOMPARE(after.rowHeights[2], 0);
    QCOMPARE(after.rowHeights[0] + after.rowHeights[1], before.rowHeights[0] + before.rowHeights[1]);
}

void PanesTest::PaneKeysMoveBetweenShownPanes()
{
    CChildFrame& window = ShowDocument(4);
    CMainFrame& frame = *m_app->MainFrame();
    QCOMPARE(window.ActiveView(), window.Pane(0, 0));
    const CQuorvaneView* order[] = {window.Pane(0, 1), window.Pane(1, 0), window.Pane(1, 1), window.Pane(0, 0)};
    for (const CQuorvaneView* expected : order) {
        frame.OnCommand(CMD_NEXT_PANE);
        QCOMPARE(window.ActiveView(), expected);
    }
    frame.OnCommand(CMD_PREV_PANE);
    QCOMPARE(window.ActiveView(), window.Pane(1, 1));
    // With three graphs the third fills the second row; its hidden neighbour is skipped.
    CChildFrame& three = ShowDocument(3);
    for (const CQuorvaneView* expected : {three.Pane(0, 1), three.Pane(1, 0), three.Pane(0, 0)}) {
        frame.OnCommand(CMD_NEXT_PANE);
        QCOMPARE(three.ActiveView(), expected);
    }
}

void PanesTest::APanePrintsToPdf()
{
    CChildFrame& window = ShowDocument(2);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("pane.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    window.SetActiveView(window.Pane(1, 0));
    const PaintedLayout onScreen = window.ActiveView()->Painted();
    QVERIFY(!onScreen.plot.IsEmpty());
    QVERIFY(PrintPane(*window.ActiveView(), printer));
    // Printing leaves the pane's layout for the mouse as it was.
    QVERIFY(window.ActiveView()->Painted() == onScreen);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    QVERIFY(file.size() > 1000);

    // A pane outside the grid has nothing to print.
    QVERIFY(!PrintPane(*window.Pane(2, 1), printer));
}

void PanesTest::PrintJobsAreNamedAfterTheirPane()
{
    QCOMPARE(PrintJobName(QStringLiteral("iq.wav"), 0), QStringLiteral("iq graph 1"));
    QCOMPARE(PrintJobName(QStringLiteral("site.2024.wav"), 4), QStringLiteral("site_2024 graph 5"));
    QCOMPARE(PrintJobName(QStringLiteral("Quorvane1"), -1), QStringLiteral("Quorvane1"));

    QPrinter printer;
    NamePrintJob(printer, QStringLiteral("iq graph 1"));
    QCOMPARE(printer.docName(), QStringLiteral("iq graph 1"));
    QVERIFY(printer.outputFileName().isEmpty());
    // The dialog offered the job's name and the user took it: the next job gets its own.
    printer.setOutputFileName(QStringLiteral("/prints/iq graph 1.pdf"));
    NamePrintJob(printer, QStringLiteral("gen graph 2"));
    QCOMPARE(printer.outputFileName(), QStringLiteral("/prints/gen graph 2.pdf"));
    // A file the user named stays.
    printer.setOutputFileName(QStringLiteral("/prints/report.pdf"));
    NamePrintJob(printer, QStringLiteral("iq graph 3"));
    QCOMPARE(printer.outputFileName(), QStringLiteral("/prints/report.pdf"));
}

void PanesTest::ASecondWindowShowsTheSameDocument()
{
    CChildFrame& first = ShowDocument(1);
    DocumentHolder& document = first.GetDocument();
    DocumentManager& documents = m_app->MainFrame()->Documents();
    CChildFrame* second = documents.NewWindow(document);
    QCOMPARE(first.windowTitle(), document.Title() + QStringLiteral(":1"));
    QCOMPARE(second->windowTitle(), document.Title() + QStringLiteral(":2"));
    second->close();
    QTRY_COMPARE(documents.WindowsOf(document).size(), size_t{1});
    QCOMPARE(first.windowTitle(), document.Title());
    QCOMPARE(documents.Documents().size(), size_t{1});
}

void PanesTest::TheWindowListActivatesAndClosesWindows()
{
    CChildFrame& first = ShowDocument(1);
    CChildFrame& second = ShowDocument(2);
    QMdiArea& area = m_app->MainFrame()->MdiArea();
    QCOMPARE(area.activeSubWindow(), &second);
    WindowsDialog dialog(area, m_app->MainFrame());
    QListWidget& list = dialog.List();
    QCOMPARE(list.count(), 2);
    list.clearSelection();
    list.item(0)->setSelected(true);
    dialog.ActivateSelected();
    QCOMPARE(area.activeSubWindow(), &first);

    WindowsDialog again(area, m_app->MainFrame());
    again.List().selectAll();
    again.CloseSelected();
    QCOMPARE(again.List().count(), 0);
    QTRY_VERIFY(m_app->MainFrame()->Documents().Documents().empty());
}

QTEST_MAIN(PanesTest)
#include "PanesTest.moc"
