/*
 * Renders a graph through QtSurface onto a white page, then writes it as a PNG or SVG file or
 * returns it as a QImage. Every entry point first passes the size through CheckSize. The file
 * writers go through a QSaveFile, so output lands under a temporary name and only Commit renames
 * it over the target. A failed encode or painter start calls cancelWriting instead.
 * RenderGraphToPng draws through RenderGraphToImage, so both refuse exactly the same sizes.
 */
#include "graphs/qt/GraphImage.h"

#include "graphs/GraphPainter.h"
#include "graphs/qt/QtSurface.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <cstdint>

namespace {

// QImage refuses images of 2^31 bytes or more; keep well inside.
constexpr int64_t MAX_IMAGE_PIXELS = int64_t{1} << 28;
// Each side must fit this limit and the product must fit MAX_IMAGE_PIXELS. For example, 16384 x
// 16384 is exactly 2^28 and passes, while 32767 x 16384 is about 5.4e8 pixels and is refused. At
// four bytes per RGB32 pixel, 2^28 pixels is 2^30 bytes.
constexpr int MAX_IMAGE_SIDE = 32767;

bool Fail(std::string* error, const std::string& reason)
{
    if (error != nullptr)
        *error = reason;
    return false;
}

bool CheckSize(int width, int height, std::string* error)
{
    if (width < 1 || height < 1 || width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE ||
        int64_t{width} * height > MAX_IMAGE_PIXELS)
        return Fail(error, "image size " + std::to_string(width) + " x " + std::to_string(height) + " not supported");
    return true;
}

bool OpenOutput(QSaveFile& file, const std::string& path, std::string* error)
{
    if (!file.open(QIODevice::WriteOnly))
        return Fail(error, "cannot write " + path + ": " + file.errorString().toStdString());
    return true;
}

bool Commit(QSaveFile& file, const std::string& path, std::string* error)
{
    if (!file.commit())
        return Fail(error, "cannot write " + path + ": " + file.errorString().toStdString());
    return true;
}

void PaintOnWhite(const Graph& graph, QPainter& painter, int width, int height)
{
    painter.fillRect(0, 0, width, height, Qt::white);
    QtSurface surface(painter);
    PaintGraph(graph, surface, 0, 0, width, height);
}

}  // namespace

bool EnsureGuiApplication()
{
    // When an application object already exists, no new one is made; only a QGuiApplication or a
    // subclass of it gives true.
    if (QCoreApplication::instance() != nullptr)
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    // Images need no display: whatever QT_QPA_PLATFORM names (xcb without a display, or a
    // stale DISPLAY, would make Qt abort), they are drawn off-screen. A -platform argument
    // goes before the variable.
    static int argc = 3;
    // argc and argv are static because the application keeps using them for its whole lifetime;
    // the strings are writable arrays because argv must be char*.
    static char name[] = "quorvane";
    static char platform[] = "-platform";
    static char offscreen[] = "offscreen";
    static char* argv[] = {name, platform, offscreen, nullptr};
    // The function-local static is built once, by the first call that finds no application object,
    // and lives until the process exits.
    static QGuiApplication application(argc, argv);
    return true;
}

bool RenderGraphToPng(const Graph& graph, const std::string& path, int width, int height, std::string* error)
{
    if (!CheckSize(width, height, error))
        return false;
    const QImage image = RenderGraphToImage(graph, width, height);
    if (image.isNull())
        return Fail(error, "no memory for a " + std::to_string(width) + " x " + std::to_string(height) + " image");
    QSaveFile file(QString::fromStdString(path));
    if (!OpenOutput(file, path, error))
        return false;
    // cancelWriting drops the temporary file, so an existing file at path is left as it was.
    if (!image.save(&file, "PNG")) {
        file.cancelWriting();
        return Fail(error, "cannot write " + path + ": PNG encoding failed");
    }
    return Commit(file, path, error);
}

bool RenderGraphToSvg(const Graph& graph, const std::string& path, int width, int height, std::string* error)
{
    if (!CheckSize(width, height, error))
        return false;
    QSaveFile file(QString::fromStdString(path));
    if (!OpenOutput(file, path, error))
        return false;
    QSvgGenerator generator;
    generator.setOutputDevice(&file);
    generator.setSize(QSize(width, height));
    generator.setViewBox(QRect(0, 0, width, height));
    // The default of 72 dpi would make the page's size in mm disagree with the PNG's.
    generator.setResolution(96);
    {
        QPainter painter;
        if (!painter.begin(&generator)) {
            file.cancelWriting();
            return Fail(error, "cannot write " + path + ": SVG output failed");
        }
        // The painter's block closes before Commit, so the generator's output is complete in the
        // file before the file is renamed.
        PaintOnWhite(graph, painter, width, height);
    }
    return Commit(file, path, error);
}

QImage RenderGraphToImage(const Graph& graph, int width, int height)
{
    if (!CheckSize(width, height, nullptr))
        return {};
    // RGB32 carries no alpha, and PaintOnWhite covers every pixel; a null image here means the
    // pixels could not be allocated.
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    {
        // Painting ends when this scope closes, before the image is returned.
        QPainter painter(&image);
        PaintOnWhite(graph, painter, width, height);
    }
    return image;
}
