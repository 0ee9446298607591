/*
 * Brings the program up in a fixed order, the store before the window, and takes it down in
 * reverse. When the store has no path, start-up ends before a window exists.
 */
#include "app/CQJfennwickApp.h"

#include <cstdio>

#include "platform/Internet.h"
#include "store/StoreStartup.h"
#include "ui/CMainFrame.h"
#include "ui/Icons.h"

CQJfennwickApp::CQJfennwickApp() = default;

CQJfennwickApp::~CQJfennwickApp() = default;

bool CQJfennwickApp::InitInstance() {
    LoadProgramResources();
    // The data directory comes first: without it there is no window and no file.
    if (StartStore() == StoreStart::MissingPath) {
        std::fprintf(stderr, "%s\n", MissingPathMessage().c_str());
        return false;
    }
    InitInternet();
    m_frame = std::make_unique<CMainFrame>();
    m_frame->showMaximized();
    m_frame->setWindowTitle(QStringLiteral("No project"));
    return true;
}

int CQJfennwickApp::ExitInstance(int status) {
    // The window is destroyed while the store is still open.
    m_frame.reset();
    StopStore();
    return status;
}
