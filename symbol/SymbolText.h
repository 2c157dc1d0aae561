// printf-style formatting into a string, for graph titles and trace names, and what the
// analysis's figures mean in words.
#pragma once

#include "platform/Trace.h" // QUORVANE_PRINTF

#include <string>

std::string Formatted(const char* format, ...) QUORVANE_PRINTF(1, 2);

// What a rate error means for the recorder, in words. The analysis reads +r ppm when one DMT
// symbol spans (nominal samples) / (1 + r 1e-6) samples, that is when the recorder's clock
// runs slow and its samples come too seldom; a fast clock reads negative. For example -9.95
// gives "the recorder's clock runs 9.95 ppm fast (its samples come 9.95 ppm too often)".
// Empty for a value that is not finite.
std::string ClockInWords(double ppm);
