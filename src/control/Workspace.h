// Everything project control keeps for one program: the current project, the settings
// sheet's starting values, whether the Settings command runs, the front-end it reports to,
// the run lock and run control with the run it holds. The program's main (the desktop
// program, fennwick-cli, a test) owns one for as long as control is used; control reaches the
// one that is alive through CurrentWorkspace().
#pragma once

#include <atomic>
#include <memory>

#include "store/ProjectRecord.h"

class FrontEnd;
class QLockFile;
struct RunControlState;

class Workspace {
  public:
    // Becomes the program's workspace; the one it replaces comes back when it goes.
    Workspace();
    // Stops a run that still works and waits for its threads, then gives the lock back.
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // Written only on the control thread, and only while no project runs; a run takes a copy.
    ProjectRecord currentProject;
    ProjectRecord defaultSettings;
    std::atomic<int> editSettings{0};  // 1 exactly while the Settings command runs
    FrontEnd* frontEnd = nullptr;      // null: nobody is told
    std::unique_ptr<QLockFile> runLock;

    RunControlState& runs() { return *m_runs; }

  private:
    std::unique_ptr<RunControlState> m_runs;
    Workspace* m_previous;
};

// The workspace of the program (the last one made that is still alive). There must be one.
Workspace& CurrentWorkspace();
bool HasWorkspace();

inline ProjectRecord& CurrentProject() {
    return CurrentWorkspace().currentProject;
}
inline ProjectRecord& DefaultSettings() {
    return CurrentWorkspace().defaultSettings;
}
