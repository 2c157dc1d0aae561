// What saving a recording over the file it was read from would lose: the writer keeps
// 16-bit samples, the channels and frames that were read and the auxi chunk, so a file
// with more than that comes back poorer. It writes the samples as they were stored (the
// analysis's DC offsets added back), unless a shift clamped some or the file was cut off.
// Each item is one phrase for people, such as
// "3,500,000 of its 5,000,000 frames (only the first 1,500,000 were read)".
#pragma once

#include <string>
#include <vector>

struct Recording;

// Empty when the file would hold everything it holds now, and for a recording that was
// not read from a file (a generated one, or a comparison).
std::vector<std::string> WhatSavingWouldLose(const Recording& recording);

// The part of that which changes the samples written: a coding other than 16-bit, a DC
// shift that cannot be undone exactly, a cut-off recording written as a whole one. Frames,
// channels and chunks left out are not in it: what is written of the samples is exact.
std::vector<std::string> WhatSavingWouldChange(const Recording& recording);
