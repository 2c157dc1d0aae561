// printf-style formatting into a string, for graph titles and trace names.
#pragma once

#include "platform/Trace.h" // QUORVANE_PRINTF

#include <string>

std::string Formatted(const char* format, ...) QUORVANE_PRINTF(1, 2);
