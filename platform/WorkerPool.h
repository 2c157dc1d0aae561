// A small pool of worker threads for the analysis. Work is handed out as a number of
// independent tasks; each task writes only its own results and the caller combines them
// afterwards in task order, so a run gives the same bits with any number of threads.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

// Threads the analysis runs on: QUORVANE_THREADS when it holds a whole number from 1 on
// (1 runs everything on the calling thread), else every thread the hardware offers.
int WorkerThreads();
// Overrides that choice (kept within 1 .. 256) for the loops that start from now on; for
// tests and for a front end's own option. Not while a loop runs.
void SetWorkerThreads(int threads);

// What a QUORVANE_THREADS value asks for, given the hardware's thread count (0 when unknown):
// the value when it is a whole number of at least 1 (at most 256), else the hardware's
// count, and never below 1.
int ThreadsFromSetting(const char* setting, unsigned int hardware);

// Runs task(i) for every i in 0 .. count-1 on the calling thread and the pool's workers and
// returns once all have finished. Tasks may run in any order and at the same time; a task
// that itself calls ParallelFor runs that inner loop on its own thread. The first exception
// a task throws is passed on to the caller after every task has ended.
void ParallelFor(size_t count, const std::function<void(size_t)>& task);

// Splits `count` items into at most `pieces` runs of nearly equal length: run r is
// [RunStart(count, pieces, r), RunStart(count, pieces, r + 1)).
size_t RunStart(size_t count, size_t pieces, size_t run);
