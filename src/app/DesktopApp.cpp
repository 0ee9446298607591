/*
 * Ties the store, the workspace and the main window into one lifetime. Start opens the store,
 * hands it to the workspace and only then builds the window on that workspace; the last project is
 * reopened once the window is shown. Finish saves the window's state first and then dismantles
 * everything in the opposite order.
 */
#include "app/DesktopApp.h"

#include <cstdio>
#include <utility>

#include "app/WindowStateFile.h"
#include "control/ProjectCommands.h"
#include "platform/Network.h"
#include "platform/RequestIdentity.h"
#include "platform/Settings.h"
#include "run/RunStatus.h"
#include "store/StoreStartup.h"
#include "ui/Icons.h"
#include "ui/MainWindow.h"

DesktopApp::DesktopApp(QString stateFile) : m_stateFile(std::move(stateFile)) {}

DesktopApp::DesktopApp() : DesktopApp(WindowStateFilePath()) {}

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
    UseRequestIdentity(ReadRequestIdentity());
    m_window = std::make_unique<MainWindow>(m_workspace);
    m_window->setWindowTitle(QStringLiteral("No project"));
    const WindowState kept = ReadWindowState(m_stateFile);
    m_window->ShowWithLayout(kept.layout);
    ReopenLastProject(kept.lastProject);
    return true;
}

void DesktopApp::ReopenLastProject(const QString& title) {
    if (!title.isEmpty())
        OpenProject(m_workspace, title.toStdString());
}

void DesktopApp::KeepWindowState() const {
    // There is no window before Start has built one or after Finish has dropped it, and then the
    // kept file stays as it is.
    if (!m_window)
        return;
    WindowState state{m_window->Layout(), {}};
    // With no project current, lastProject stays empty, which ReopenLastProject takes as nothing
    // to open.
    if (m_workspace.status().state.load() != RUN_NONE)
        state.lastProject = QString::fromStdString(m_workspace.currentProject.title);
    WriteWindowState(m_stateFile, state);
}

int DesktopApp::Finish(int status) {
    KeepWindowState();
    m_window.reset();
    m_workspace.StopNow();  // no thread of a run outlives the store
    // The workspace holds a plain pointer, so it is cleared before the store is destroyed.
    m_workspace.SetStore(nullptr);
    m_store.reset();
    return status;
}
