#include "app/DesktopApp.h"

#include <cstdio>

#include "platform/Network.h"
#include "store/StoreStartup.h"
#include "ui/Icons.h"
#include "ui/MainWindow.h"

DesktopApp::DesktopApp() = default;

DesktopApp::~DesktopApp() = default;

bool DesktopApp::InitInstance() {
    LoadProgramResources();
    // The data directory comes first: without it there is no window and no file.
    if (StartStore() == StoreStart::MissingPath) {
        std::fprintf(stderr, "%s\n", MissingPathMessage().c_str());
        return false;
    }
    InitNetwork();
    m_frame = std::make_unique<MainWindow>();
    m_frame->showMaximized();
    m_frame->setWindowTitle(QStringLiteral("No project"));
    return true;
}

int DesktopApp::ExitInstance(int status) {
    m_frame.reset();
    StopStore();
    return status;
}
