// What run control keeps for the runs of a test (the status, the slots, the receiver of the
// engine's notices) and the context of the test's current run, built per test instead of
// process-wide state.
#pragma once

#include <functional>
#include <memory>

#include "run/RunContext.h"

class TestRun {
  public:
    // store: the store the runs work on, which outlives them; null for runs that never touch
    // the database: they get a store of their own on a directory that does not exist (made at
    // the first Begin).
    // Runs begun on first use start from an empty project.
    explicit TestRun(Store* store = nullptr);
    // Runs begun on first use start from project (read then), which outlives the TestRun.
    TestRun(const ProjectRecord& project, Store* store);
    ~TestRun();
    TestRun(const TestRun&) = delete;
    TestRun& operator=(const TestRun&) = delete;

    // The receiver of the runs begun from now on (null: notices go nowhere, the finish is
    // acknowledged at once).
    void SetEvents(EngineEvents* events) { m_events = events; }

    // A new run of project: a fresh context on the same status and slots; the slot results
    // go back to idle as at every start. onStoreFailure: as run control's, for the run's first
    // store failure.
    RunContext& Begin(const ProjectRecord& project,
                      std::function<void(const StoreFailure&)> onStoreFailure = {});
    // The current run's context; begun from the project given at construction (an empty one
    // without) when there is none yet.
    RunContext& context();
    bool begun() const { return m_context != nullptr; }

    RunStatus status;
    SlotTable slots;

  private:
    class Silent;
    std::unique_ptr<Silent> m_silent;
    Store* m_store;
    std::unique_ptr<Store> m_unusedStore;
    EngineEvents* m_events = nullptr;
    const ProjectRecord* m_project = nullptr;
    std::unique_ptr<RunContext> m_context;
};
