/*
 * Runs each recording's analysis in its own forked process and turns whatever happens there into
 * one table row. Start forks a child that runs RunChild. RunChild sends stdout to the report's
 * console file and stderr to an unlinked temporary file, analyses through AnalyseIntoRow, and
 * writes the row as one JSON line into a pipe. The parent keeps each child's pipe and errors file
 * in m_children by pid. WaitForOne reaps a child, and Finish reads both files, returning the
 * child's row or a Failed row that names the signal or exit code and the child's last error line.
 */
#include "cli/BatchWorker.h"

#include "cli/BatchInputs.h"
#include "cli/OptionHost.h"

#include "document/DocumentFile.h"
#include "document/QuorvaneDoc.h"
#include "document/Workspace.h"
#include "export/Report.h"
#include "platform/WorkerPool.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string ReadAllFrom(int fd)
{
    std::string text;
    char buffer[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // Interrupted reads are retried; end of file or an error ends the text.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

// The last line a child wrote to stderr, without the program's prefix.
std::string LastLine(const std::string& text)
{
    size_t end = text.find_last_not_of("\r\n");
    if (end == std::string::npos)
        return std::string();
    // For quorvane-cli: bad header followed by a newline, the newline is skipped and the result is
    // bad header. A line without the prefix is kept whole.
    const size_t start = text.find_last_of('\n', end);
    std::string line = text.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start == std::string::npos ? 0 : start + 1));
    const std::string prefix = "quorvane-cli: ";
    if (line.compare(0, prefix.size(), prefix) == 0)
        line.erase(0, prefix.size());
    return line;
}

// The child's side: stdout to the report's console file (or nowhere), stderr to the file
// the parent reads, the row to the pipe; never returns.
[[noreturn]] void RunChild(const TableSource& source, const BatchSettings& settings, int rowPipe, int errors)
{
    ::dup2(errors, STDERR_FILENO);
    // Without a reports folder console output is discarded. With one, the report folder is made
    // first so console.txt can be created in it.
    std::string console = "/dev/null";
    if (!settings.reportsFolder.empty()) {
        const std::filesystem::path folder = std::filesystem::path(settings.reportsFolder) / ReportFolderName(source.file);
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        console = (folder / "console.txt").string();
    }
    int out = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // If console.txt cannot be opened, output falls back to /dev/null; if that also fails, stdout
    // stays as inherited.
    if (out < 0)
        out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (out >= 0)
        ::dup2(out, STDOUT_FILENO);
    // A thread count already given through the environment is not overridden here.
    if (!std::getenv("QUORVANE_THREADS"))
        SetWorkerThreads(settings.threadsPerWorker);
    TableRow row;
    // Exceptions become Failed rows, so the child reaches its pipe write whatever the analysis
    // throws. bad_alloc is caught first to give a fixed message.
    try {
        row = AnalyseIntoRow(source, settings);
    } catch (const std::bad_alloc&) {
        row = UndoneRow(source, RowStatus::Failed, "out of memory");
    } catch (const std::exception& error) {
        row = UndoneRow(source, RowStatus::Failed, error.what());
    }
    // Flushing before the row completes console.txt, since _exit below skips stdio's own flushing.
    std::fflush(stdout);
    const std::string line = JsonLine(row);
    size_t done = 0;
    // Writes loop because a write may be partial. If writing fails, the parent finds no row and
    // reports a Failed row instead.
    while (done < line.size()) {
        const ssize_t written = ::write(rowPipe, line.data() + done, line.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        done += static_cast<size_t>(written);
    }
    // Nothing of the parent's (its buffers, its atexit work) is the child's to finish.
    ::_exit(0);
}

} // namespace

TableRow AnalyseIntoRow(const TableSource& source, const BatchSettings& settings)
{
    Workspace workspace;
    if (settings.options) {
        settings.options->Apply(workspace.m_analysisDefaults);
        settings.options->Apply(workspace.m_viewDefaults);
    }
    CQuorvaneDoc doc;
    const OpenResult opened = OpenRecording(doc, source.file, settings.open, workspace);
    // An unopenable file is Failed, while a read failure or a reader's refusal is Refused. The
    // refusal text is preferred over the general message.
    switch (opened.status) {
    case OpenStatus::CannotOpen:
        return UndoneRow(source, RowStatus::Failed, opened.message);
    case OpenStatus::ReadFailed:
        return UndoneRow(source, RowStatus::Refused, opened.message);
    case OpenStatus::Refused:
        return UndoneRow(source, RowStatus::Refused, opened.refusal.empty() ? opened.message : opened.refusal);
    case OpenStatus::Accepted:
        break;
    }
    // View options are applied through the document after opening, and only when some were given.
    if (settings.options && settings.options->HasViewOptions())
        doc.OnViewParams(*settings.options);
    if (!settings.reportsFolder.empty()) {
        ReportOptions report;
        // This is the folder the child made for console.txt, so the report lands beside it.
        const std::filesystem::path folder = std::filesystem::path(settings.reportsFolder) / ReportFolderName(source.file);
        report.outFolder = folder.string();
        report.jsonPath = (folder / "summary.json").string();
        report.width = settings.imageWidth;
        report.height = settings.imageHeight;
        std::fflush(stdout);
        std::string error;
        if (!WriteReport(doc, source.file, true, report, &error))
            return UndoneRow(source, RowStatus::Failed, "report: " + error);
    }
    return DoneRow(source, doc.Results());
}

std::string SignalName(int signal)
{
    // A signal not listed prints as its number, as in signal 10.
    static const std::pair<int, const char*> names[] = {
        {SIGSEGV, "SIGSEGV"}, {SIGABRT, "SIGABRT"}, {SIGKILL, "SIGKILL"}, {SIGBUS, "SIGBUS"},
        {SIGFPE, "SIGFPE"},   {SIGILL, "SIGILL"},   {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"},
        {SIGHUP, "SIGHUP"},   {SIGPIPE, "SIGPIPE"}, {SIGXCPU, "SIGXCPU"}, {SIGXFSZ, "SIGXFSZ"},
    };
    for (const auto& [number, name] : names)
        if (number == signal)
            return name;
    return "signal " + std::to_string(signal);
}

ChildRuns::~ChildRuns()
{
    // Children still running when the runner is destroyed are killed and reaped, so none outlives
    // it or stays a zombie, and their descriptors are closed.
    for (auto& [pid, child] : m_children) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::close(child.rowPipe);
        ::close(child.errors);
    }
}

bool ChildRuns::Start(const TableSource& source, std::string* error)
{
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        *error = std::string("cannot start a worker: ") + std::strerror(errno);
        return false;
    }
    char errorsName[] = "/tmp/quorvane-batch-XXXXXX";
    // mkostemp fills in the X's and opens the file. Unlinking it at once leaves it reachable only
    // through descriptors, so it disappears when the last one closes.
    const int errors = ::mkostemp(errorsName, O_CLOEXEC);
    if (errors < 0) {
        *error = std::string("cannot start a worker: ") + std::strerror(errno);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return false;
    }
    ::unlink(errorsName);
    // The child starts with copies of the parent's stdio buffers.
    std::fflush(stdout);
    // Text still buffered is thus written once, by the parent, and not a second time by the child.
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeEnds[0]);
        RunChild(source, m_settings, pipeEnds[1], errors);
    }
    ::close(pipeEnds[1]);
    // The parent closed its write end right after the fork, leaving the child as the only writer,
    // so reading the pipe later ends at the child's exit.
    if (pid < 0) {
        *error = std::string("cannot start a worker: ") + std::strerror(errno);
        ::close(pipeEnds[0]);
        ::close(errors);
        return false;
    }
    // Keyed by pid, so WaitForOne can match whichever child ends first.
    m_children[pid] = {source, pipeEnds[0], errors};
    return true;
}

TableRow ChildRuns::WaitForOne()
{
    for (;;) {
        int status = 0;
        // -1 waits for any child. A pid not in m_children, such as another child of this process,
        // is reaped and skipped.
        const pid_t pid = ::waitpid(-1, &status, 0);
        if (pid < 0 && errno == EINTR)
            continue;
        auto found = m_children.find(pid);
        if (found == m_children.end()) {
            if (pid >= 0)
                continue;
            // No child left to wait for (someone else reaped them): none of ours is running.
            found = m_children.begin();
            Child child = found->second;
            m_children.erase(found);
            ::close(child.rowPipe);
            ::close(child.errors);
            return UndoneRow(child.source, RowStatus::Failed, "the worker was lost");
        }
        Child child = found->second;
        m_children.erase(found);
        return Finish(child, status);
    }
}

TableRow ChildRuns::Finish(Child& child, int status)
{
    const std::string line = ReadAllFrom(child.rowPipe);
    const std::string errors = ReadAllFrom(child.errors);
    ::close(child.rowPipe);
    ::close(child.errors);
    // A row is taken only after a clean exit, and only from the first line of the pipe's text.
    // Anything else becomes a Failed row.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        if (std::optional<TableRow> row = RowFromJsonLine(line.substr(0, line.find('\n'))))
            return *row;
    std::string reason;
    if (WIFSIGNALED(status))
        reason = SignalName(WTERMSIG(status));
    else
        reason = "exit code " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    if (const std::string last = LastLine(errors); !last.empty())
        reason += ": " + last;
    return UndoneRow(child.source, RowStatus::Failed, reason);
}
