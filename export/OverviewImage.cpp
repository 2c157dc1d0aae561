/*
 * Draws a recording's overview as a PNG. A Graph holding two outline boxes, the whole recording
 * and the analysed range, gives the graph painter its axes. The dB rows are coloured into a raster
 * and scaled into the plot area between the frame and the data, then a colour bar is drawn in the
 * strip on the right. Time runs down as negative y values with negated labels. The image is saved
 * through QSaveFile only after the painter's scope has closed.
 */
#include "export/OverviewImage.h"

#include "document/Overview.h"
#include "graphs/Graph.h"
#include "graphs/GraphPainter.h"
#include "graphs/qt/QtSurface.h"
#include "platform/Trace.h"

#include <QImage>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Room at the right for the colour bar and its labels, in pixels.
constexpr int BAR_STRIP = 110;

// Dark blue through cyan, yellow and red to white: low levels dark, the strongest light.
QRgb Colour(double fraction)
{
    // Six stops, so the fraction is scaled to 0..5 and interpolated between neighbours; i is
    // capped at 4 so a fraction of 1 lands exactly on white. For example, 0.5 gives f 2.5, i 2, t
    // 0.5, and colour (120, 195, 120).
    static const std::array<std::array<double, 3>, 6> STOPS = {
        {{0, 0, 40}, {20, 40, 160}, {0, 170, 200}, {240, 220, 40}, {230, 40, 20}, {255, 255, 255}}};
    const double f = std::clamp(fraction, 0.0, 1.0) * (STOPS.size() - 1);
    const size_t i = std::min(static_cast<size_t>(f), STOPS.size() - 2);
    const double t = f - static_cast<double>(i);
    const auto mix = [&](size_t c) { return static_cast<int>(STOPS[i][c] + (STOPS[i + 1][c] - STOPS[i][c]) * t + 0.5); };
    return qRgb(mix(0), mix(1), mix(2));
}

// The dB the colours span: from a low percentile of the rows (the noise floor, not the
// empty edges of a filter) to their highest value.
std::pair<float, float> LevelSpan(const std::vector<float>& values)
{
    std::vector<float> sorted(values);
    // The element at size/20 is the 5th percentile; for example, 1000 values take the 50th
    // smallest. The top is kept at least 1 dB above it, so the colour division never divides by
    // zero.
    const size_t low = sorted.size() / 20;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<ptrdiff_t>(low), sorted.end());
    const float bottom = sorted[low];
    const float top = *std::max_element(values.begin(), values.end());
    return {bottom, std::max(top, bottom + 1.0f)};
}

// A closed outline through the corners, as a graph trace.
void AddBox(Graph& graph, double left, double right, double top, double bottom, const std::string& name, Rgb colour)
{
    auto x = std::make_unique<double[]>(5);
    auto y = std::make_unique<double[]>(5);
    const double xs[5] = {left, right, right, left, left};
    const double ys[5] = {top, top, bottom, bottom, top};
    std::copy(xs, xs + 5, x.get());
    std::copy(ys, ys + 5, y.get());
    // The colour is set only when AddTrace accepted the trace.
    const int index = graph.AddTrace(5, std::move(x), std::move(y), name);
    if (index >= 0)
        graph.m_traces[index]->m_colour = colour;
}

std::string Seconds(double seconds)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f s", seconds);
    return text;
}

} // namespace

bool WriteOverviewPng(const OverviewPicture& picture, const RangeRead& analysed, const std::string& path, int width,
                      int height, std::string* error)
{
    const OverviewLayout& layout = picture.layout;
    const auto fail = [error](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    // Values must hold exactly rows times bins floats, row after row, because the raster loop
    // indexes them that way.
    if (layout.rows <= 0 || picture.values.size() != static_cast<size_t>(layout.rows) * layout.Bins())
        return fail("no overview to draw");
    if (width <= BAR_STRIP + 100 || height <= 100 || width > 20000 || height > 20000)
        return fail("the overview needs an image larger than " + std::to_string(BAR_STRIP + 100) + " x 100");

    // Kilohertz about a centre below 1 MHz, megahertz above, as the spectrum shows them.
    const double unit = picture.centreFrequency < 1000000.0 ? 1000.0 : 1000000.0;
    // The edges sit half a bin outside the first and last bin centres, so the axis covers whole
    // bins.
    const double low = picture.FrequencyOfBin(-0.5) / unit;
    const double high = picture.FrequencyOfBin(layout.Bins() - 0.5) / unit;
    const double total = picture.SecondsOf(layout.frames);
    const double from = picture.SecondsOf(analysed.startFrame);
    const double to = picture.SecondsOf(analysed.startFrame + analysed.frames);
    Graph graph;
    graph.SetTitle("Overview of the whole recording: " + Seconds(total) + ", analysed " + Seconds(from) + " to " +
                   Seconds(to));
    graph.SetXFormat(unit == 1000.0 ? "%g K" : "%g M");
    graph.SetYFormat("%g s");
    // The boxes use negative seconds, so time runs downward while the labels still read positive.
    graph.m_yLabelsNegated = true;
    AddBox(graph, low, high, 0.0, -total, "whole recording", Rgb{0, 0, 0});
    AddBox(graph, low, high, -from, -to, "analysed range", Rgb{255, 0, 255});

    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return fail("no memory for a " + std::to_string(width) + " x " + std::to_string(height) + " image");
    image.fill(Qt::white);
    const auto [bottom, top] = LevelSpan(picture.values);
    {
        QPainter painter(&image);
        QtSurface surface(painter);
        // The painter's layout lines are no part of the recording's account.
        TraceCapture quiet;
        // The painter lays out the area left of the bar strip only.
        const PreparedPaint paint(graph, surface, 0, 0, width - BAR_STRIP, height);
        if (!paint.CanPaint())
            return fail("the overview does not fit the image");
        const PlacedTexts texts = paint.DrawFrame(surface);
        const PaintedLayout placed = paint.Painted();
        // The raster has one pixel per bin and per row; drawImage later stretches it onto the
        // plot.
        QImage raster(layout.Bins(), layout.rows, QImage::Format_RGB32);
        if (raster.isNull())
            return fail("no memory for the overview's rows");
        for (int row = 0; row < layout.rows; ++row) {
            auto* line = reinterpret_cast<QRgb*>(raster.scanLine(row));
            const float* values = picture.values.data() + static_cast<size_t>(row) * layout.Bins();
            for (int bin = 0; bin < layout.Bins(); ++bin)
                line[bin] = Colour((values[bin] - bottom) / (top - bottom));
        }
        // These map data coordinates to image pixels using the layout the painter reports, so the
        // raster sits exactly inside the whole-recording box.
        const auto column = [&](double x) { return (x + placed.xOffset) * placed.xScale; };
        const auto line = [&](double y) { return (placed.yTop - y) * placed.yScale; };
        const QRectF target(QPointF(column(low), line(0.0)), QPointF(column(high), line(-total)));
        painter.drawImage(target, raster);
        // The data is drawn after the raster, so the outlines stay visible on top of it.
        paint.DrawData(surface, texts);

        // The colour bar: its dB from the floor up.
        const int barLeft = width - BAR_STRIP + 20;
        const int barTop = placed.plot.top;
        const int barBottom = placed.plot.bottom;
        for (int y = barTop; y <= barBottom; ++y) {
            // The bottom row of the bar gets fraction 0 and the top row gets 1; max(1, …) avoids
            // division by zero for a one-pixel bar.
            painter.setPen(QColor::fromRgb(Colour(static_cast<double>(barBottom - y) / std::max(1, barBottom - barTop))));
            painter.drawLine(barLeft, y, barLeft + 18, y);
        }
        painter.setPen(Qt::black);
        painter.setFont(QtSurface::MakeFont(SurfaceFont{"Arial", 14, false}));
        const int steps = 5;
        // Six labels from floor to top; for example, a span of -100 to -20 dB gives -100, -84,
        // -68, -52, -36 and -20.
        for (int k = 0; k <= steps; ++k) {
            const int y = barBottom - (barBottom - barTop) * k / steps;
            painter.drawText(barLeft + 24, y + 5, QString::number(bottom + (top - bottom) * k / steps, 'f', 0) + " dB");
        }
    }
    // The painter's block has closed by now, so the image is finished before it is encoded.
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return fail("cannot write " + path + ": " + file.errorString().toStdString());
    if (!image.save(&file, "PNG")) {
        // cancelWriting discards the partial output, so any file already at the path stays as it
        // was.
        file.cancelWriting();
        return fail("cannot write " + path + ": PNG encoding failed");
    }
    // The file at the path is replaced only when commit succeeds.
    if (!file.commit())
        return fail("cannot write " + path + ": " + file.errorString().toStdString());
    return true;
}
