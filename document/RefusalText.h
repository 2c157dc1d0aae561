// The reader's refusal lines in plain words, for a message to the user: the console line
// says what the reader found, this says what it means for the file.
#pragma once

#include <string>
#include <string_view>

// The explanation of one refusal line (as the reader traced it, with or without its line
// end); an unknown line is given back as it is.
std::string PlainRefusal(std::string_view readerLine);
