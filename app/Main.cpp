#include "app/QuorvaneApp.h"
#include "platform/Version.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace {

// --version and --help are answered before any window system is asked for, so that they
// work without a display.
bool AnsweredOnTheTerminal(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("quorvane %s\n", QuorvaneVersion());
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("Usage: quorvane [FILE...]\n"
                        "Opens each recording (.wav, SigMF, raw I/Q) in a window of its own, measures the\n"
                        "radiated VDSL2 (DMT xDSL) signal it holds and draws its graphs.\n"
                        "quorvane-cli does the same without a display; see quorvane-cli --help.\n"
                        "  --version   prints the version\n"
                        "  --help      prints this help\n");
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (AnsweredOnTheTerminal(argc, argv))
        return 0;
    // The console account reaches a terminal or a pipe as each line ends, not when a
    // buffer fills.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    QApplication application(argc, argv);
    CQuorvaneApp theApp;
    if (!theApp.InitInstance(QApplication::arguments()))
        return 1;
    return QApplication::exec();
}
