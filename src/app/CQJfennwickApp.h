// The desktop program's application object: brings the store and the main window up and
// takes them down again.
#pragma once

#include <memory>

class CMainFrame;

class CQJfennwickApp {
  public:
    CQJfennwickApp();
    ~CQJfennwickApp();
    CQJfennwickApp(const CQJfennwickApp&) = delete;
    CQJfennwickApp& operator=(const CQJfennwickApp&) = delete;

    // Start-up; false ends the program at once (the reason is already printed).
    bool InitInstance();
    // Program end: closes the shared connection. Returns the exit status.
    int ExitInstance(int status);

    CMainFrame* MainFrame() const { return m_frame.get(); }

  private:
    std::unique_ptr<CMainFrame> m_frame;
};
