// Everything project control keeps for one program: the store it works on, the current project, the
// settings sheet's starting values, whether the Settings command runs, the front-end it reports to,
// the run lock and run control with the run it holds. The program's main (the desktop
// program, fennwick-cli, a test) owns one for as long as control is used and hands it to
// control's commands and to the front-ends that call them.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "control/RunLock.h"
#include "run/CrawlerRoster.h"
#include "store/ProjectRecord.h"

class Database;
class FrontEnd;
class Store;
class SlotTable;
struct RunControlState;
struct RunStatus;

class Workspace {
  public:
    Workspace();
    // Stops a run that still works and waits for its threads, then gives the lock back.
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // Written only on the control thread, and only while no project runs; a run takes a copy.
    ProjectRecord currentProject;
    ProjectRecord defaultSettings;
    std::atomic<int> editSettings{0};  // 1 exactly while the Settings command runs
    // The crawler threads a run starts (the program's main sets it from the settings file
    // and its options); written on the control thread while no project runs.
    int crawlerCount = DEFAULT_CRAWLERS;
    RunLock runLock;

    // The front-end control reports to: the one set, or a silent one.
    FrontEnd& frontEnd() const { return m_frontEnd != nullptr ? *m_frontEnd : *m_silent; }
    // From now on control reports to frontEnd (null: to nobody). It must outlive its use here.
    void SetFrontEnd(FrontEnd* frontEnd) { m_frontEnd = frontEnd; }

    // The store control works on, which its owner starts and sets (null: none, before the store
    // is started and after it ends). It must outlive its use here.
    void SetStore(Store* store) { m_store = store; }
    // Throws DbError ("the database is not open") when no store is set, so a data unit ends.
    Store& store() const;
    // This thread's connection of the store (opened on its first use); throws DbError when no
    // store is set or the connection cannot be opened.
    Database& db() const;
    // The store's data directory; "" when no store is set.
    const std::string& dataDirectory() const;

    RunControlState& runs() { return *m_runs; }
    const RunControlState& runs() const { return *m_runs; }
    // What the front-ends read of the run: its state, its counters, whether it is stopping.
    RunStatus& status();
    const RunStatus& status() const;
    // The download slots the front-ends show; they outlive every run.
    SlotTable& slots();

    // Program exit: stops the run and waits here for its threads (no event is delivered),
    // then gives the run lock back.
    void StopNow();

  private:
    std::unique_ptr<FrontEnd> m_silent;
    FrontEnd* m_frontEnd = nullptr;
    Store* m_store = nullptr;
    std::unique_ptr<RunControlState> m_runs;
};
