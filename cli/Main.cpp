#include "cli/Commands.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const USAGE =
    "usage: quorvane-cli read FILE.wav [--max-length MSAMPLES] [--save OUT.wav]\n"
    "\n"
    "  read   reads a recording as File > Open does and prints the reader's account;\n"
    "         --max-length sets \"Max file length Msamples\" (default 3),\n"
    "         --save writes the document back as a 16-bit .wav file\n"
    "\n"
    "exit codes: 0 done, 2 input refused, 1 usage or I/O error\n";

} // namespace

int Fail(const std::string& reason)
{
    std::fflush(stdout);
    std::fprintf(stderr, "quorvane-cli: %s\n", reason.c_str());
    return EXIT_ERROR;
}

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(USAGE, argc < 2 ? stderr : stdout);
        return argc < 2 ? EXIT_ERROR : EXIT_DONE;
    }
    const std::string command = argv[1];
    const Arguments args(argv + 2, argv + argc);
    int code = EXIT_ERROR;
    if (command == "read")
        code = ReadCommand(args);
    else
        code = Fail("unknown command '" + command + "' (try --help)");
    std::fflush(stdout);
    return code;
}
