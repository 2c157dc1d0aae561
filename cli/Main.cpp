#include "cli/Commands.h"

#include "document/DocumentFile.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const USAGE =
    "usage: quorvane-cli COMMAND ...\n"
    "\n"
    "  read FILE.wav [--max-length MSAMPLES] [--save OUT.wav]\n"
    "      reads a recording as File > Open does and prints the reader's account;\n"
    "      --save writes the document back as a 16-bit .wav file\n"
    "  analyze FILE.wav [options] [--out DIR] [--json FILE] [--image-size WxH]\n"
    "      reads and analyses a recording, prints the console account, writes every\n"
    "      graph as DIR/slot-N.png and .svg and a JSON summary\n"
    "  generate OUT.wav [generator options]\n"
    "      writes a synthetic recording\n"
    "  compare A.wav [B.wav] [view options] [--out DIR] [--json FILE] [--image-size WxH]\n"
    "      the spectra of two recordings (\"Here\" and \"There\") in one graph\n"
    "\n"
    "analysis options (\"Analysis Parameters\"): --max-length --fft-bandwidth --notch --ce\n"
    "  --spacing --ppm-range --ppm-centre\n"
    "view options (\"View Parameters\"): --width --centre --averaging --max-hz-per-tone\n"
    "  --max-tones-per-mhz, and the switches --show-fft-of-fft --reciprocal --show-iq-rotate\n"
    "  --multi-line --reveal-masked --show-calibration (alone: on; or followed by on/off)\n"
    "generator options (\"Simulation Parameters\"): --sample-rate-khz --time --vdsl-db --ppm\n"
    "  --peak --spacing --ce --beta --cw-db --cw1-khz --cw2-khz --cw3-khz --cw-random\n"
    "Values are checked with the dialogs' ranges and messages.\n"
    "\n"
    "exit codes: 0 done, 2 input refused, 1 usage or I/O error\n";

} // namespace

int Fail(const std::string& reason)
{
    std::fflush(stdout);
    std::fprintf(stderr, "quorvane-cli: %s\n", reason.c_str());
    return EXIT_ERROR;
}

int OpenForCommand(CQuorvaneDoc& doc, const std::string& file)
{
    const OpenResult opened = OpenRecording(doc, file);
    switch (opened.status) {
    case OpenStatus::CannotOpen:
        return Fail(opened.message);
    case OpenStatus::ReadFailed:
        Fail(file + ": " + opened.message);
        return EXIT_REFUSED;
    case OpenStatus::Refused:
        Fail(file + " was refused (the account above says why)");
        return EXIT_REFUSED;
    case OpenStatus::Accepted:
        break;
    }
    return EXIT_DONE;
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
    else if (command == "analyze")
        code = AnalyzeCommand(args);
    else if (command == "generate")
        code = GenerateCommand(args);
    else if (command == "compare")
        code = CompareCommand(args);
    else
        code = Fail("unknown command '" + command + "' (try --help)");
    std::fflush(stdout);
    return code;
}
