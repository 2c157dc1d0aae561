// One graph's data as CSV: a header naming the recording, the graph and the settings it
// was made with, the markers, then every point of every trace with the axes' units.
#pragma once

#include <string>

class CQuorvaneDoc;

// The unit of an axis from its tick-label format ("%g dB" -> "dB", "%g%%" -> "%",
// "%g K" -> "kHz", "%g M" -> "MHz"); "" when the labels carry none.
std::string AxisUnit(const std::string& format);

// The CSV of the graph in `slot` of a document made from `recording`; "" when the slot holds
// no graph. Lines of the header start with "#"; the table's columns are "trace", "name",
// "x (<unit>)" and "y (<unit>)", one row per point, a value that is not finite left empty.
std::string GraphCsv(const CQuorvaneDoc& doc, int slot, const std::string& recording);
