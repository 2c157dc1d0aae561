// Wall time per stage of an analysis, to see where the time goes. Silent unless the
// environment variable QUORVANE_STAGE_TIMES is set (to anything); then every mark writes
// "stage: <name> <wall> s wall <cpu> s cpu" to stderr: the seconds since the previous mark
// (or since StageClockStart), and the processor time all threads of the process spent
// meanwhile, which a busy machine stretches less. The console account on stdout never changes.
#pragma once

// Starts the clock afresh: the next mark counts from here. Names the instruction set the
// cloned loops run with (StageNote).
void StageClockStart();
// Ends the stage `name` here and starts the next one. The end of a stage is also where a
// cancelled job stops (CheckCancelled in Progress.h).
void StageMark(const char* name);
// Writes "<what>: <text>" to stderr beside the marks (what the stages ran with).
void StageNote(const char* what, const char* text);
