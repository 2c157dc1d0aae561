// What saving a recording over the file it was read from would lose: the writer keeps
// 16-bit samples, the channels and frames that were read and the auxi chunk, so a file
// with more than that comes back poorer. Each item is one phrase for people, such as
// "3,500,000 of its 5,000,000 frames (only the first 1,500,000 were read)".
#pragma once

#include <string>
#include <vector>

struct Recording;

// Empty when the file would hold everything it holds now, and for a recording that was
// not read from a file (a generated one, or a comparison).
std::vector<std::string> WhatSavingWouldLose(const Recording& recording);
