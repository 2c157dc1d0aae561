// Running a campaign's recordings: one recording into its row (the step a batch, or any
// other front end over many recordings, repeats), and each such run in a child process of
// its own, so that a recording that crashes its analysis, aborts or runs out of memory
// becomes a failed row and the others carry on.
#pragma once

#include "export/ResultsTable.h"
#include "recording/RecordingLoad.h"

#include <sys/types.h>

#include <map>
#include <string>

class OptionHost;

struct BatchSettings {
    OptionHost* options = nullptr;       // analysis and view options, as analyze takes them
    ReadOptions open;
    std::string reportsFolder; // empty: no reports
    int imageWidth = 1000;
    int imageHeight = 600;
    int threadsPerWorker = 1;  // the analysis's threads in each child
};

// Opens, analyses and (with a reports folder) reports one recording in this process, and
// returns its row. The console account goes to stdout as analyze prints it.
TableRow AnalyseIntoRow(const TableSource& source, const BatchSettings& settings);

// "SIGSEGV", "SIGKILL", ...: the name a failed row gives a child's fatal signal.
std::string SignalName(int signal);

// Child processes, each running AnalyseIntoRow for one recording.
class ChildRuns {
public:
    explicit ChildRuns(const BatchSettings& settings) : m_settings(settings) {}
    ~ChildRuns();
    ChildRuns(const ChildRuns&) = delete;
    ChildRuns& operator=(const ChildRuns&) = delete;

    // Starts a child for the recording; false with the reason when none could be started.
    bool Start(const TableSource& source, std::string* error);
    size_t Running() const { return m_children.size(); }
    // Waits for any child to end and returns its row: the child's own, or a failed row
    // saying how it ended. Only while one runs.
    TableRow WaitForOne();

private:
    struct Child {
        TableSource source;
        int rowPipe = -1; // the child writes its row here
        int errors = -1;  // what it wrote to stderr, for a child that ended without a row
    };
    TableRow Finish(Child& child, int status);

    const BatchSettings& m_settings;
    std::map<pid_t, Child> m_children;
};
