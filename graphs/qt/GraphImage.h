// Graphs as image files and clipboard images, for the reports, the desktop program's exports
// and the tests: the same painter as the screen, on a white page of the given size in pixels.
//
// The caller must provide a QGuiApplication before rendering (Qt's fonts need one):
// EnsureGuiApplication makes one, drawing off-screen, when none exists.
#pragma once

#include <string>

class Graph;
class QImage;

// Makes a QGuiApplication for the rest of the process when there is no application object
// yet, on the offscreen platform whatever QT_QPA_PLATFORM names. Returns false
// when the existing application object is not a QGuiApplication (its fonts are unusable).
bool EnsureGuiApplication();

// Paints graph into a width x height image and writes it to path. The file is written beside
// path under a temporary name and renamed over path only when complete, so a failed write
// leaves an earlier file as it was. Returns false, with the reason in *error when error is not
// null, for a size that is not positive or too large for an image, or any write failure.
bool RenderGraphToPng(const Graph& graph, const std::string& path, int width, int height, std::string* error);
bool RenderGraphToSvg(const Graph& graph, const std::string& path, int width, int height, std::string* error);

// The graph painted on a white image of that size (a null image for a size that
// RenderGraphToPng refuses), for the clipboard.
QImage RenderGraphToImage(const Graph& graph, int width, int height);
