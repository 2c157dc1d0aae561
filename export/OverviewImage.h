// The overview of a whole recording as the report folder's overview.png: time down,
// frequency across on the spectrum's axis, the analysed range outlined, a colour bar of the
// dB it shows. The axes are the graph painter's, as on every other image; the rows are
// drawn as a raster under its data.
#pragma once

#include "recording/RecordingLoad.h" // RangeRead

#include <string>

struct OverviewPicture;

// False, with the reason, when the picture holds no rows, the size is refused or the file
// cannot be written. The caller must provide a QGuiApplication (EnsureGuiApplication).
bool WriteOverviewPng(const OverviewPicture& picture, const RangeRead& analysed, const std::string& path, int width,
                      int height, std::string* error);
