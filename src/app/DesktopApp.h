// The desktop program's application object: brings the store and the main window up and
// takes them down again.
#pragma once

#include <memory>

#include "control/Workspace.h"

class MainWindow;
class Store;

class DesktopApp {
  public:
    DesktopApp();
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    // Start-up; false ends the program at once (the reason is already printed).
    bool Start();
    // Program end: closes the window, then the store. Returns the exit status.
    int Finish(int status);

    MainWindow* Window() const { return m_window.get(); }
    // Project control of the program; it works on the store from Start to Finish.
    Workspace& workspace() { return m_workspace; }

  private:
    std::unique_ptr<Store> m_store;  // outlives the window, which works on it
    Workspace m_workspace;           // outlives the window
    std::unique_ptr<MainWindow> m_window;
};
