// The desktop program: one main window over the project store.
#include <QApplication>

#include "app/CQJfennwickApp.h"
#include "ui/Icons.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("1st Fennwick"));
    QApplication::setDesktopFileName(QStringLiteral("fennwick"));
    QApplication::setWindowIcon(ProgramIcon());

    CQJfennwickApp app;
    if (!app.InitInstance())
        return 1;
    return app.ExitInstance(QApplication::exec());
}
