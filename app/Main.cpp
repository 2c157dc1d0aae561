#include "app/QuorvaneApp.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // The console account reaches a terminal or a pipe as each line ends, not when a
    // buffer fills.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    QApplication application(argc, argv);
    CQuorvaneApp theApp;
    if (!theApp.InitInstance(QApplication::arguments()))
        return 1;
    return QApplication::exec();
}
