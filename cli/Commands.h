// The commands of quorvane-cli. Each takes the words after its name and returns the
// process exit code: 0 done, 2 input refused, 1 usage or I/O error (with a one-line
// reason on stderr).
#pragma once

#include <string>
#include <vector>

constexpr int EXIT_DONE = 0;
constexpr int EXIT_ERROR = 1;
constexpr int EXIT_REFUSED = 2;

using Arguments = std::vector<std::string>;

int ReadCommand(const Arguments& args);
int AnalyzeCommand(const Arguments& args);
int GenerateCommand(const Arguments& args);
int CompareCommand(const Arguments& args);

// Writes "quorvane-cli: <reason>" to stderr and returns EXIT_ERROR.
int Fail(const std::string& reason);

class CQuorvaneDoc;
// Opens a recording as File > Open does; EXIT_DONE when it was accepted, otherwise the
// exit code after a one-line reason on stderr (a refusal's reasons are on the console).
int OpenForCommand(CQuorvaneDoc& doc, const std::string& file);
