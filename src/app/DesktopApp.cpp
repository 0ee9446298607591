#include "app/DesktopApp.h"

#include <cstdio>

#include "platform/Network.h"
#include "platform/Settings.h"
#include "store/StoreStartup.h"
#include "ui/Icons.h"
#include "ui/MainWindow.h"

DesktopApp::DesktopApp() = default;

DesktopApp::~DesktopApp() = default;

bool DesktopApp::Start() {
    LoadProgramResources();
    // The data directory comes first: without it there is no window and no file.
    m_store = StartStore();
    if (!m_store) {
        std::fprintf(stderr, "%s\n", MissingPathMessage().c_str());
        return false;
    }
    m_workspace.SetStore(m_store.get());
    m_workspace.crawlerCount = ReadCrawlerCount(DEFAULT_CRAWLERS);
    InitNetwork();
    m_window = std::make_unique<MainWindow>(m_workspace);
    m_window->showMaximized();
    m_window->setWindowTitle(QStringLiteral("No project"));
    return true;
}

int DesktopApp::Finish(int status) {
    m_window.reset();
    m_workspace.StopNow();  // no thread of a run outlives the store
    m_workspace.SetStore(nullptr);
    m_store.reset();
    return status;
}
