// How far a long job (reading a recording, analysing it) has come, and the user's wish to
// stop it. The front end that runs the job owns a Progress and makes it the current one
// for the job's length (ProgressScope); the core reports to whichever is current through
// the free functions below, which do nothing when there is none (the command-line tool).
// One job reports at a time: the desktop program runs one document's work at a time, and
// the pool's worker threads report to the same job as the thread that handed them work.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>

// Thrown out of the job by the first check after Cancel; the document catches it where it
// can put back what it had before.
class OperationCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

class Progress {
public:
    // The stage now running, and how far it has come (0 to 1). Safe from any thread.
    std::string Stage() const;
    double Fraction() const;
    // A new stage of `total` units of work (0: no measure of its length).
    void Begin(const char* stage, uint64_t total);
    // `units` more of the stage are done (from any thread).
    void Add(uint64_t units);
    void SetTotal(uint64_t total);

    // Asks the job to stop at its next check; only a job that can put back what it
    // replaced is cancellable.
    void Cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool Cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

private:
    mutable std::mutex m_mutex; // guards m_stage
    std::string m_stage;
    std::atomic<uint64_t> m_done{0};
    std::atomic<uint64_t> m_total{0};
    std::atomic<bool> m_cancelled{false};
};

// Makes `progress` the current job's for the life of the object.
class ProgressScope {
public:
    explicit ProgressScope(Progress& progress);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    Progress* m_previous;
};

// The current job's reports; each is a check too: OperationCancelled once it is cancelled.
void ProgressStage(const char* stage, uint64_t total = 0);
void ProgressAdd(uint64_t units);
// The running stage's length, for a stage whose length only its inner loop knows; counts
// from 0 again.
void ProgressTotal(uint64_t total);
void CheckCancelled();
// True while a job with a progress runs: its work may be cancelled, and whatever it
// replaces is worth keeping until it has finished.
bool JobMayBeCancelled();
