// The desktop program's application object: brings the store and the main window up and
// takes them down again. The window comes back as it was left, with the project that was
// current at the end opened again (not run); both are kept in the program's state file.
#pragma once

#include <QString>

#include <memory>

#include "control/Workspace.h"

class MainWindow;
class Store;

class DesktopApp {
  public:
    // stateFile: where the window and the last project are kept (WindowStateFilePath).
    explicit DesktopApp(QString stateFile);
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
    // Opens the project that was current when the program last ended, if it still exists.
    void ReopenLastProject(const QString& title);
    void KeepWindowState() const;

    const QString m_stateFile;
    std::unique_ptr<Store> m_store;  // outlives the window, which works on it
    Workspace m_workspace;           // outlives the window
    std::unique_ptr<MainWindow> m_window;
};
