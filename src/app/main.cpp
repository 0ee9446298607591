// The desktop program: one main window over the project store.
#include <QApplication>

#include <csignal>
#include <cstdio>

#include "app/DesktopApp.h"
#include "platform/HeapSettings.h"
#include "platform/Settings.h"
#include "store/StoreStartup.h"
#include "ui/Icons.h"

int main(int argc, char** argv) {
    ConfigureHeapForManyThreads();
    // Under a file-size limit (ulimit -f) a write past it fails with EFBIG, which a download
    // takes as a failed attempt and a run as a database that cannot be written, instead of
    // killing the program.
    signal(SIGXFSZ, SIG_IGN);
    // Without a data directory there is nothing to show: one line says why, and saying it
    // needs no display.
    if (!ReadDataPath()) {
        std::fprintf(stderr, "%s\n", MissingPathMessage().c_str());
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("1st Fennwick"));
    QApplication::setDesktopFileName(QStringLiteral("fennwick"));
    QApplication::setWindowIcon(ProgramIcon());

    DesktopApp app;
    if (!app.Start())
        return 1;
    return app.Finish(QApplication::exec());
}
