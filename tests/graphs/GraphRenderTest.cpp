/*
 * Paints graphs through a Qt-backed surface onto images and files, and checks what comes out. The
 * tests check that all texts stay inside the pane and never overlap, that fonts have the asked
 * cell height, where lines end and text cells fall, that PNG and SVG exports have the right size
 * with traces where the layout puts them, and that failed exports report an error and keep any old
 * file. Each test gets its own temporary folder and a capture of the painter's console trace.
 * Trace pixels are located by painting the graph again on a scratch image to get its layout.
 */
#include "DemoGraph.h"
#include "LegibilityCases.h"
#include "graphs/TextBox.h"
#include "graphs/GraphPainter.h"
#include "graphs/GraphPalette.h"
#include "graphs/qt/GraphImage.h"
#include "graphs/qt/QtSurface.h"
#include "platform/Trace.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <filesystem>
#include <unistd.h>

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 400;

class GraphRender : public testing::Test {
protected:
    // Runs once, before any test of the suite; painting text through QPainter needs the
    // application object that this ensures.
    static void SetUpTestSuite() { ASSERT_TRUE(EnsureGuiApplication()); }

    // Fresh for each test, so the exported and old files of one test never meet another's.
    TempFolder m_folder;
    TraceCapture m_capture;  // the painter's console lines
};

QImage WhiteImage(int width, int height, QColor fill = Qt::white)
{
    // RGB32 so that pixels read back can be compared directly with qRgb values.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

bool IsWhite(QRgb pixel)
{
    // Masks off the top byte, which RGB32 pixels read back with alpha set, so only the colour
    // channels are compared.
    return (pixel & 0xffffff) == 0xffffff;
}

// The layout of a paint of graph on a white image of that size.
PaintedLayout LayoutOnImage(const Graph& graph, int width, int height)
{
    // The image is thrown away; painting is only how the layout used to map data points to pixels
    // is obtained.
    QImage image = WhiteImage(width, height);
    QPainter painter(&image);
    QtSurface surface(painter);
    return PaintGraph(graph, surface, 0, 0, width, height);
}

// Counts the pixels of this colour along the pixel columns where the trace's points fall.
int TracePixels(const QImage& image, const Graph& graph, const PaintedLayout& layout, int trace, Rgb colour)
{
    // The caller must pass a valid trace index.
    const GraphTrace& t = *graph.m_traces[static_cast<size_t>(trace)];
    const QRgb wanted = qRgb(colour.red, colour.green, colour.blue);
    int found = 0;
    // Samples every 16th point, so a trace of 100 points is checked at i = 0, 16, …, 96, seven
    // samples, which is the (count + 15) / 16 the PNG test expects.
    for (int i = 0; i < t.m_count; i += 16) {
        // Data x to pixel column: shift by xOffset, then scale and truncate. Rows use yTop minus
        // y, so larger values sit higher on the image.
        const int c = static_cast<int>((t.m_x[i] + layout.xOffset) * layout.xScale);
        const int r = static_cast<int>((layout.yTop - t.m_y[i]) * layout.yScale);
        // Looks two rows above and below to allow for line thickness and rounding. The break
        // counts at most one hit per sampled point.
        for (int dy = -2; dy <= 2; ++dy)
            if (image.valid(c, r + dy) && image.pixel(c, r + dy) == wanted) {
                ++found;
                break;
            }
    }
    return found;
}

// Draws through a QtSurface and keeps the cell of every text as that surface measures it.
class TextBoxSurface : public Surface {
public:
    // Keeps a reference, so the wrapped QtSurface must outlive this object.
    explicit TextBoxSurface(QtSurface& surface) : m_surface(surface) {}

    Rgb SelectPen(Rgb colour) override { return m_surface.SelectPen(colour); }
    SurfaceFont SelectFont(const SurfaceFont& font) override
    {
        // Remembered so that Keep knows whether later text is drawn rotated.
        m_font = font;
        return m_surface.SelectFont(font);
    }
    void SetTextColour(Rgb colour) override { m_surface.SetTextColour(colour); }
    TextExtent GetTextExtent(const std::string& text) override { return m_surface.GetTextExtent(text); }
    void TextOut(int x, int y, const std::string& text) override
    {
        Keep(x, y, text);
        m_surface.TextOut(x, y, text);
    }
    void TextOutOverLines(int x, int y, const std::string& text) override
    {
        Keep(x, y, text);
        m_surface.TextOutOverLines(x, y, text);
    }
    void MoveTo(int x, int y) override { m_surface.MoveTo(x, y); }
    void LineTo(int x, int y) override { m_surface.LineTo(x, y); }

    // One entry per text drawn, in drawing order.
    std::vector<std::pair<std::string, TextBox>> m_texts;

private:
    void Keep(int x, int y, const std::string& text)
    {
        // Measured after the font was selected, so the cell is that of the current font.
        m_texts.emplace_back(text, TextCell(x, y, m_surface.GetTextExtent(text), m_font.rotated));
    }

    QtSurface& m_surface;
    SurfaceFont m_font;
};

}  // namespace

TEST_F(GraphRender, NoTextCoversAnotherInArialAtAnyPaneSize)
{
    // Every graph case at every pane size, each painted on a fresh image.
    for (const GraphCase& g : GRAPHS)
        for (const PaneSize& pane : PANES) {
            SCOPED_TRACE(std::string(g.name) + " at " + std::to_string(pane.width) + "x" + std::to_string(pane.height));
            Graph graph = g.make();
            QImage image = WhiteImage(pane.width, pane.height);
            QPainter painter(&image);
            QtSurface qt(painter);
            TextBoxSurface surface(qt);
            PaintGraph(graph, surface, 0, 0, pane.width, pane.height);
            // Without this, a paint that drew no text would pass vacuously.
            ASSERT_FALSE(surface.m_texts.empty());
            // Each pair is compared once, as j starts after i.
            for (size_t i = 0; i < surface.m_texts.size(); ++i) {
                const auto& [text, box] = surface.m_texts[i];
                EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right <= pane.width && box.bottom <= pane.height)
                    << text;
                for (size_t j = i + 1; j < surface.m_texts.size(); ++j)
                    EXPECT_FALSE(box.Overlaps(surface.m_texts[j].second))
                        << "\"" << surface.m_texts[j].first << "\" over \"" << text << "\"";
            }
        }
}

TEST_F(GraphRender, ArialIsAvailableAndFontsHaveTheCellHeightAsked)
{
    const QFont font = QtSurface::MakeFont({"Arial", 20, false});
    // Asking for Arial must resolve to Liberation Sans, so the heights below are measured in that
    // font.
    EXPECT_EQ(QFontInfo(font).family(), "Liberation Sans");
    QImage image = WhiteImage(50, 50);
    QPainter painter(&image);
    QtSurface surface(painter);
    // The measured height must lie in [height - 2, height]; for 20 that accepts 18 to 20.
    for (int height : {6, 13, 20, 33}) {
        surface.SelectFont({"Arial", height, false});
        const TextExtent extent = surface.GetTextExtent("Wg");
        EXPECT_LE(extent.height, height);
        EXPECT_GE(extent.height, height - 2) << height;
        EXPECT_GT(extent.width, 0);
    }
}

TEST_F(GraphRender, LinesLeaveOutTheirEndPixel)
{
    QImage image = WhiteImage(40, 40);
    {
        // The painter ends at the closing brace, so the drawing is in the image before pixels are
        // read.
        QPainter painter(&image);
        QtSurface surface(painter);
        surface.SelectPen({255, 0, 0});
        surface.MoveTo(10, 10);
        // Lines leave out their end point: (10,10) to (20,10) covers columns 10 to 19, and the
        // next line, from (20,10) to (20,30), covers rows 10 to 29.
        surface.LineTo(20, 10);
        surface.LineTo(20, 30);
    }
    const QRgb red = qRgb(255, 0, 0);
    EXPECT_EQ(image.pixel(10, 10), red);
    EXPECT_EQ(image.pixel(19, 10), red);
    EXPECT_EQ(image.pixel(20, 10), red);  // the start of the second line
    EXPECT_EQ(image.pixel(20, 29), red);
    EXPECT_TRUE(IsWhite(image.pixel(20, 30)));
    EXPECT_TRUE(IsWhite(image.pixel(21, 10)));
}

TEST_F(GraphRender, TextFillsItsCellAndRotatedTextRunsUpFromItsPoint)
{
    // A black background makes the white cell background of the text visible.
    QImage image = WhiteImage(120, 120, Qt::black);
    int width = 0;
    {
        QPainter painter(&image);
        QtSurface surface(painter);
        surface.SelectFont({"Arial", 16, false});
        width = surface.GetTextExtent("Test").width;
        surface.TextOut(10, 10, "Test");
        surface.SelectFont({"Arial", 16, true});
        // Rotated text at (80,110) runs upwards, so its cell is one font height wide and one text
        // width tall.
        surface.TextOut(80, 110, "Test");
    }
    // The cell's background is white, the surroundings stay black.
    EXPECT_TRUE(IsWhite(image.pixel(10, 10)));
    EXPECT_FALSE(IsWhite(image.pixel(9, 9)));
    EXPECT_TRUE(IsWhite(image.pixel(10 + width - 1, 11)));
    EXPECT_FALSE(IsWhite(image.pixel(10 + width + 1, 11)));
    // Rotated: the cell covers columns 80 to 95 and rows 110 - width to 109.
    EXPECT_TRUE(IsWhite(image.pixel(80, 109)));
    EXPECT_TRUE(IsWhite(image.pixel(81, 110 - width)));
    EXPECT_FALSE(IsWhite(image.pixel(79, 105)));
    EXPECT_FALSE(IsWhite(image.pixel(85, 111)));
}

TEST_F(GraphRender, PngHasTheSizeAskedAndTheTracesWhereTheLayoutSaysSo)
{
    Graph graph = MakeDemoGraph();
    const std::string path = (m_folder / "demo.png").string();
    std::string error;
    // On failure the error text is printed with the assertion.
    ASSERT_TRUE(RenderGraphToPng(graph, path, WIDTH, HEIGHT, &error)) << error;
    const QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(WIDTH, HEIGHT));
    EXPECT_TRUE(IsWhite(image.pixel(0, 0)));
    // The layout from a second paint of the same graph at the same size gives the pixel positions
    // for the PNG.
    const PaintedLayout layout = LayoutOnImage(graph, WIDTH, HEIGHT);
    EXPECT_FALSE(layout.plot.IsEmpty());
    const int checked = (DEMO_POINTS + 15) / 16;
    for (int trace = 0; trace < 3; ++trace) {
        SCOPED_TRACE(trace);
        const GraphTrace& t = *graph.m_traces[static_cast<size_t>(trace)];
        const int main = TracePixels(image, graph, layout, trace, t.m_colour);
        // More than half of the sampled points must show the trace's own colour.
        EXPECT_GT(main, checked / 2);
    }
    // The notched stretches of the third trace are in its alternate colour.
    EXPECT_GT(TracePixels(image, graph, layout, 2, AltColourFor(TraceColour(2))), 0);
    // The painter's console output must include its pixel step line.
    EXPECT_NE(m_capture.Text().find("idealPixStep = "), std::string::npos);
}

TEST_F(GraphRender, SvgIsAValidImageOfTheSameSizeShowingTheTraces)
{
    Graph graph = MakeDemoGraph();
    const std::string path = (m_folder / "demo.svg").string();
    std::string error;
    ASSERT_TRUE(RenderGraphToSvg(graph, path, WIDTH, HEIGHT, &error)) << error;
    QSvgRenderer renderer(QString::fromStdString(path));
    ASSERT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.viewBox(), QRect(0, 0, WIDTH, HEIGHT));
    const std::string text = ReadWholeFile(path);
    // 640 x 400 pixels at 96 dpi.
    EXPECT_NE(text.find("width=\"169.333mm\" height=\"105.833mm\""), std::string::npos) << text.substr(0, 400);
    QImage image = WhiteImage(WIDTH, HEIGHT);
    {
        QPainter painter(&image);
        renderer.render(&painter);
    }
    // Rasterised again with antialiasing, so look for pixels that are merely not white.
    int inked = 0;
    const PaintedLayout layout = LayoutOnImage(graph, WIDTH, HEIGHT);
    const GraphTrace& level = *graph.m_traces[0];
    // Checks only the first trace, at the exact pixel with no row window, because any antialiased
    // ink counts.
    for (int i = 0; i < level.m_count; i += 16) {
        const int c = static_cast<int>((level.m_x[i] + layout.xOffset) * layout.xScale);
        const int r = static_cast<int>((layout.yTop - level.m_y[i]) * layout.yScale);
        inked += image.valid(c, r) && !IsWhite(image.pixel(c, r));
    }
    EXPECT_GT(inked, (DEMO_POINTS / 16) / 2);
}

TEST_F(GraphRender, BadSizeOrMissingFolderIsReportedAndLeavesAnOldFile)
{
    Graph graph = MakeDemoGraph();
    const std::filesystem::path old = m_folder.Write("old.png", std::string("old contents"));
    std::string error;
    // Zero width, negative height and an oversized width must each be refused.
    for (const auto& [width, height] : {std::pair{0, 100}, std::pair{100, -1}, std::pair{40000, 10}}) {
        EXPECT_FALSE(RenderGraphToPng(graph, old.string(), width, height, &error));
        EXPECT_NE(error.find("not supported"), std::string::npos) << error;
        // Passing no error string must still give a plain false.
        EXPECT_FALSE(RenderGraphToSvg(graph, old.string(), width, height, nullptr));
    }
    // None of the refused exports may touch the existing file.
    EXPECT_EQ(ReadWholeFile(old), "old contents");

    const std::string missing = (m_folder / "no such folder" / "graph.png").string();
    EXPECT_FALSE(RenderGraphToPng(graph, missing, WIDTH, HEIGHT, &error));
    // The error must name the path that could not be written.
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    EXPECT_FALSE(RenderGraphToSvg(graph, missing, WIDTH, HEIGHT, &error));
}

TEST_F(GraphRender, WriteRefusedByTheFolderLeavesTheOldFile)
{
    Graph graph = MakeDemoGraph();
    const std::filesystem::path old = m_folder.Write("old.png", std::string("old contents"));
    std::string error;
    // Skipped before any permission changes, so nothing needs restoring.
    if (geteuid() == 0)
        GTEST_SKIP() << "as root a read-only folder can still be written";
    // Only the folder loses write permission; old.png itself keeps its own permissions.
    std::filesystem::permissions(m_folder.Path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    EXPECT_FALSE(RenderGraphToPng(graph, old.string(), WIDTH, HEIGHT, &error));
    // Write permission comes back before the check, and EXPECT does not abort, so the folder is
    // writable again however the expectations turn out.
    std::filesystem::permissions(m_folder.Path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    EXPECT_EQ(ReadWholeFile(old), "old contents");
}
