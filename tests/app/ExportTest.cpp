// What leaves the program: a pane's graph as PNG, SVG and CSV (each read back), on the
// clipboard, the report folder of a document, printed pages with their heading, and every
// pane printed in one job.
#include "AppTestSupport.h"

#include "app/ChildFrame.h"
#include "app/DocumentHolder.h"
#include "app/DocumentManager.h"
#include "app/MainFrame.h"
#include "app/PaneExport.h"
#include "app/PanePrinter.h"
#include "app/QuorvaneApp.h"
#include "app/QuorvaneView.h"
#include "app/ResultsPanel.h"
#include "app/ReportExport.h"
#include "document/QuorvaneDoc.h"
#include "graphs/Graph.h"

#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

// Each test gets a fresh application from init and a main frame of 1000x800. All files are written
// into m_folder, which QTemporaryDir removes when the test object is destroyed.
class ExportTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void PngHasThePaneSizeAndKeepsThePaneLayout();
    void SvgIsWellFormedAndSizedAsThePane();
    void CsvHoldsEveryPointWithUnitsMarkersAndSettings();
    void CopyPutsTheImageAndTheDataOnTheClipboard();
    void AnUnwritableFileIsReportedAndAPaneWithoutGraphExportsNothing();
    void ReportFolderHoldsImagesSummaryAndConsoleAccount();
    void ConsoleAccountKeepsOnlyTheDocumentsRuns();
    void PagesAreHeadedAndAllPanesPrintInOneJob();
    void CtrlCCopiesWhatHasTheFocus();

private:
    CChildFrame& ShowDocument(int graphs);
    static QString ReadText(const QString& path);

    TestSettings m_settings;
    std::unique_ptr<CQuorvaneApp> m_app;
    QTemporaryDir m_folder;
};

// InitInstance gets only a program name, so no recording is opened at start-up; ShowDocument
// adopts one itself.
void ExportTest::init()
{
    m_app = std::make_unique<CQuorvaneApp>();
    QVERIFY(m_app->InitInstance({QStringLiteral("quorvane")}));
    m_app->MainFrame()->resize(1000, 800);
}

// Dropping the application after each test means the next one starts with no documents or windows.
void ExportTest::cleanup()
{
    m_app.reset();
}

// An unreadable file gives an empty string, so the comparison that follows fails instead of the
// test stopping early.
QString ExportTest::ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

CChildFrame& ExportTest::ShowDocument(int graphs)
{
    // Graph 0 gets unit formats and two markers. The CSV test expects these back as "x (kHz),y
    // (dB)" and as "# Marker 1: x = 12.5 kHz" and "# Marker 2: x = 30 kHz".
    auto doc = DocumentWithGraphs(graphs);
    // Markers and formats with units, as the analysis gives its graphs.
    Graph& first = *doc->Slots().m_graphs[0];
    first.SetXFormat("%g K");
    first.SetYFormat("%g dB");
    first.AddMarker(12.5, {0, 0, 255}, false);
    first.AddMarker(30, {0, 0, 0}, true);
    auto held = std::make_unique<DocumentHolder>(std::move(doc));
    // This title is read back as the CSV "# Recording:" line, the first heading line of printed
    // pages and the "file" field of summary.json.
    held->SetTitle(QStringLiteral("site, north.wav"));
    DocumentHolder& document = m_app->MainFrame()->Documents().Adopt(std::move(held));
    CChildFrame& window = *m_app->MainFrame()->Documents().WindowsOf(document).front();
    // QVERIFY expands to a bare return, which cannot compile in a function that returns a
    // reference; the lambda gives it a void function to leave.
    [&] { QVERIFY(QTest::qWaitForWindowExposed(m_app->MainFrame())); }();
    // Events are pumped a few times so the panes are laid out and painted before any test reads
    // Painted().
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(10);
    }
    return window;
}

void ExportTest::PngHasThePaneSizeAndKeepsThePaneLayout()
{
    CChildFrame& window = ShowDocument(3);
    // Pane(row, column) maps to graph row*2+column, so Pane(0, 1) is graph 1 and Pane(2, 0) is
    // graph 4.
    CQuorvaneView& pane = *window.Pane(0, 1);
    QCOMPARE(pane.m_graphIndex, 1);
    // The on-screen layout is captured first so that, after the export, the test can show that
    // rendering to a file did not change what the mouse works against.
    const PaintedLayout onScreen = pane.Painted();
    QVERIFY(!onScreen.plot.IsEmpty());
    const QString path = m_folder.filePath(QStringLiteral("pane.png"));
    QString error;
    QVERIFY2(ExportPane(pane, PaneFile::Png, path, &error), qPrintable(error));
    const QImage image(path);
    QCOMPARE(image.size(), pane.size());
    // Not a blank page: the trace's red is there.
    bool red = false;
    // The search stops at the first pure red pixel (255, 0, 0), the trace colour, which proves
    // that something was drawn.
    for (int y = 0; y < image.height() && !red; ++y)
        for (int x = 0; x < image.width() && !red; ++x)
            red = image.pixel(x, y) == qRgb(255, 0, 0);
    QVERIFY(red);
    QVERIFY(pane.Painted() == onScreen);
}

void ExportTest::SvgIsWellFormedAndSizedAsThePane()
{
    CChildFrame& window = ShowDocument(2);
    CQuorvaneView& pane = *window.Pane(1, 0);
    const QString path = m_folder.filePath(QStringLiteral("pane.svg"));
    QString error;
    QVERIFY2(ExportPane(pane, PaneFile::Svg, path, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString viewBox;
    int texts = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("svg"))
            viewBox = xml.attributes().value(QLatin1String("viewBox")).toString();
        texts += xml.name() == QLatin1String("text");
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // The SVG's viewBox must match the pane's pixel size exactly, for example "0 0 500 266" for a
    // 500x266 pane.
    QCOMPARE(viewBox, QStringLiteral("0 0 %1 %2").arg(pane.width()).arg(pane.height()));
    QVERIFY(texts > 5);
}

void ExportTest::CsvHoldsEveryPointWithUnitsMarkersAndSettings()
{
    CChildFrame& window = ShowDocument(2);
    const Graph& graph = *window.GetDocument().Doc().GraphIn(0);
    const QString path = m_folder.filePath(QStringLiteral("pane.csv"));
    QString error;
    QVERIFY2(ExportPane(*window.Pane(0, 0), PaneFile::Csv, path, &error), qPrintable(error));
    // Lines beginning with '#' form the header; every other line is a data row, and the first data
    // row is the column heading.
    const QStringList lines = ReadText(path).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList header, rows;
    for (const QString& line : lines)
        (line.startsWith(QLatin1Char('#')) ? header : rows).append(line);
    QVERIFY(header.contains(QStringLiteral("# Recording: site, north.wav")));
    QVERIFY(header.contains(QStringLiteral("# Graph: 1 () Slot 0")));
    QVERIFY(header.contains(QStringLiteral("# Marker 1: x = 12.5 kHz")));
    QVERIFY(header.contains(QStringLiteral("# Marker 2: x = 30 kHz")));
    // The settings of both parameter sets, with their units.
    QVERIFY(header.filter(QRegularExpression(QStringLiteral("^# View Params: .* = .*"))).size() >= 3);
    QVERIFY(header.filter(QRegularExpression(QStringLiteral("^# Analysis Params: .* = .*"))).size() >= 3);
    QCOMPARE(rows.front(), QStringLiteral("trace,name,x (kHz),y (dB)"));
    const GraphTrace& trace = *graph.m_traces[0];
    // Apart from the column heading, there is exactly one row per point of trace 0. Each row's
    // trace number counts from 1.
    QCOMPARE(rows.size() - 1, trace.m_count);
    for (int i = 0; i < trace.m_count; ++i) {
        const QStringList fields = rows[i + 1].split(QLatin1Char(','));
        QCOMPARE(fields.size(), 4);
        QCOMPARE(fields[0], QStringLiteral("1"));
        QCOMPARE(fields[1], QStringLiteral("trace"));
        // QCOMPARE on doubles is fuzzy, so the values only have to survive the text round trip
        // closely, not bit for bit.
        QCOMPARE(fields[2].toDouble(), trace.m_x[i]);
        QCOMPARE(fields[3].toDouble(), trace.m_y[i]);
    }
}

void ExportTest::CopyPutsTheImageAndTheDataOnTheClipboard()
{
    CChildFrame& window = ShowDocument(1);
    CQuorvaneView& pane = *window.Pane(0, 0);
    QVERIFY(CopyPane(pane));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data && data->hasImage());
    QCOMPARE(qvariant_cast<QImage>(data->imageData()).size(), pane.size());
    // The clipboard carries both an image the size of the pane and the same CSV text that
    // ExportPane writes.
    QVERIFY(data->text().contains(QStringLiteral("trace,name,x (kHz),y (dB)")));
}

void ExportTest::AnUnwritableFileIsReportedAndAPaneWithoutGraphExportsNothing()
{
    CChildFrame& window = ShowDocument(2);
    const QString missing = m_folder.filePath(QStringLiteral("no such folder/pane.png"));
    QString error;
    // The folder in this path is never created, so writing fails and the error message names the
    // full path.
    QVERIFY(!ExportPane(*window.Pane(0, 0), PaneFile::Png, missing, &error));
    QVERIFY2(error.contains(missing), qPrintable(error));
    // The third row is hidden with two graphs: nothing to export or copy.
    QVERIFY(!ExportPane(*window.Pane(2, 0), PaneFile::Csv, m_folder.filePath(QStringLiteral("x.csv")), &error));
    // A failed CSV export of an empty pane must not leave a partial file behind.
    QVERIFY(!QFile::exists(m_folder.filePath(QStringLiteral("x.csv"))));
    QVERIFY(!CopyPane(*window.Pane(2, 0)));
}

void ExportTest::ReportFolderHoldsImagesSummaryAndConsoleAccount()
{
    CChildFrame& window = ShowDocument(3);
    const CQuorvaneView& pane = *window.Pane(0, 1);
    QCOMPARE(pane.m_graphIndex, 1);
    const PaintedLayout onScreen = pane.Painted();
    QVERIFY(!onScreen.plot.IsEmpty());
    const QString folder = m_folder.filePath(QStringLiteral("report"));
    // The console text has one heading bar naming this document, and only the lines under it are
    // expected in console.log.
    const QString console = QStringLiteral("\u2501\u2501\u2501\u2501 site, north.wav \u2501\u2501\u2501\u2501\nOK, read\n");
    QString error;
    // ReportFilesIn gives an empty list for a folder that does not yet exist.
    QVERIFY(ReportFilesIn(folder).isEmpty());
    QVERIFY2(ExportReport(window.GetDocument(), folder, console, &error), qPrintable(error));
    // Export Report asks before it writes over these.
    QCOMPARE(ReportFilesIn(folder), QStringList({QStringLiteral("console.log"), QStringLiteral("slot-0.png"),
                                                 QStringLiteral("slot-0.svg"), QStringLiteral("slot-1.png"),
                                                 QStringLiteral("slot-1.svg"), QStringLiteral("slot-2.png"),
                                                 QStringLiteral("slot-2.svg"), QStringLiteral("summary.json")}));
    // The report's 1000x600 images leave the panes' layout for the mouse as it was.
    QVERIFY(pane.Painted() == onScreen);
    for (int slot = 0; slot < 3; ++slot) {
        // Each slot's PNG is 1000x600 whatever the pane's own size is.
        QCOMPARE(QImage(QStringLiteral("%1/slot-%2.png").arg(folder).arg(slot)).size(), QSize(1000, 600));
        QVERIFY(QFile::exists(QStringLiteral("%1/slot-%2.svg").arg(folder).arg(slot)));
    }
    const QJsonDocument summary = QJsonDocument::fromJson(ReadText(folder + QStringLiteral("/summary.json")).toUtf8());
    QCOMPARE(summary.object().value(QStringLiteral("file")).toString(), QStringLiteral("site, north.wav"));
    QCOMPARE(summary.object().value(QStringLiteral("graphs")).toArray().size(), 3);
    QCOMPARE(ReadText(folder + QStringLiteral("/console.log")), QStringLiteral("OK, read\n"));
}

// ConsoleAccountOf gathers the lines under every heading that names the file, across repeated
// runs, and drops blank lines. For "a.wav" that is A1 and A2 from the first run plus A3 from the
// later one. A name with no heading gives a null QString.
void ExportTest::ConsoleAccountKeepsOnlyTheDocumentsRuns()
{
    const QString bar = QStringLiteral("\u2501\u2501\u2501\u2501");
    const QString text = QStringLiteral("%1 a.wav %1\nA1\nA2\n%1 b.wav %1\nB1\n%1 a.wav %1\nA3\n\n").arg(bar);
    QCOMPARE(ConsoleAccountOf(text, QStringLiteral("a.wav")), QStringLiteral("A1\nA2\nA3\n"));
    QCOMPARE(ConsoleAccountOf(text, QStringLiteral("b.wav")), QStringLiteral("B1\n"));
    QCOMPARE(ConsoleAccountOf(text, QStringLiteral("c.wav")), QString());
}

void ExportTest::PagesAreHeadedAndAllPanesPrintInOneJob()
{
    CChildFrame& window = ShowDocument(5);
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6));
    // Pane(2, 0) holds graph 2*2+0 = 4, hence the second heading line "Slot 4". The first line is
    // the title, a tab, and the time in the locale's short format.
    const QStringList heading = PageHeading(*window.Pane(2, 0), when);
    QCOMPARE(heading.size(), 2);
    QVERIFY(heading[0].startsWith(QStringLiteral("site, north.wav\t")));
    QVERIFY2(heading[0].contains(QLocale().toString(when, QLocale::ShortFormat)), qPrintable(heading[0]));
    QCOMPARE(heading[1], QStringLiteral("Slot 4"));

    QCOMPARE(PanesWithGraphs(window).size(), 5);
    const QString pdf = m_folder.filePath(QStringLiteral("all.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QVERIFY(PrintAllPanes(window, printer));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF-"));
    // Each page object is counted as "/Type /Page" followed by a newline, a return or a space, so
    // "/Type /Pages" is not counted. Five panes give five pages.
    QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 5);
}

void ExportTest::CtrlCCopiesWhatHasTheFocus()
{
    CChildFrame& window = ShowDocument(2);
    CMainFrame& frame = *m_app->MainFrame();
    frame.show();
    frame.activateWindow();
    // Key clicks reach the focused widget only when the frame is the active window.
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    // A graph pane: its image and data.
    window.Pane(0, 0)->setFocus();
    QTRY_VERIFY(window.Pane(0, 0)->hasFocus());
    // The clipboard is cleared before each copy so the checks that follow can only see what this
    // Ctrl+C put there.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(window.Pane(0, 0), Qt::Key_C, Qt::ControlModifier);
    QTRY_VERIFY(QGuiApplication::clipboard()->mimeData()->hasImage());
    // The Results pane keeps its own Ctrl+C: the figures as text.
    QWidget* results = &frame.Results();
    // The Results pane is given strong focus so setFocus can land on it and the key goes to its
    // own handler.
    results->setFocusPolicy(Qt::StrongFocus);
    results->setFocus();
    QTRY_VERIFY(results->hasFocus());
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(results, Qt::Key_C, Qt::ControlModifier);
    QTRY_VERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("Recording")));
    // The Results copy is text only; an image left over would mean the pane copy had run instead.
    QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasImage());
}

QTEST_MAIN(ExportTest)
#include "ExportTest.moc"
