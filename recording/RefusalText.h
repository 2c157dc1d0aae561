// A reader's refusal in plain words, for a message to the user: the console line says what
// the reader found, this says what it means for the file.
#pragma once

#include "recording/Refusal.h"

#include <string>
#include <string_view>

// The explanation of `refusal`; where there is none beyond the reader's own line, that
// line (`readerLine`, as traced, with or without its line end) is given back as it is.
std::string PlainRefusal(Refusal refusal, std::string_view readerLine);
