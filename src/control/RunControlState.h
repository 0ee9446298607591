// The state of run control, shared by its files (RunControl.cpp starts runs, RunStopping.cpp
// stops them). Each workspace holds one.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "control/ActiveRun.h"
#include "run/RunStatus.h"
#include "run/SlotTable.h"
#include "store/StoreFailure.h"

inline constexpr int kDownloadWaitMs = 200;

// A stop under way: what runs once it is over, and which stop it is.
struct StopInProgress {
    int token = 0;
    const ActiveRun* run = nullptr;  // the run it stops
    std::vector<std::function<void()>> then;
};

// What run control keeps between runs, and the run it holds. Touched on the control thread
// only, except for the status and the slots, which the run's threads update.
struct RunControlState {
    RunControlState() = default;
    RunControlState(const RunControlState&) = delete;
    RunControlState& operator=(const RunControlState&) = delete;

    // The context of the timers and posted calls of run control: what is still pending when
    // the state goes is dropped with it. Declared first, so it goes after the runs.
    QObject receiver;
    RunStatus status;
    SlotTable slots;
    std::unique_ptr<ActiveRun> run;
    // Runs let go while a worker whose handles were closed still ran: joined once it ends.
    std::vector<std::unique_ptr<ActiveRun>> retired;
    std::optional<StopInProgress> stop;
    int stopTokens = 0;
    int serial = 0;  // counts the starts, so a late store failure finds its own run
    std::optional<StoreFailure> lastFailure;  // of the run let go last
    bool stoppedByStore = false;              // set once a run was stopped for a store failure

    // Lets the run go; its store failure is kept. Its threads have ended, except perhaps a
    // worker whose handles were closed: that run waits aside until the worker ends too.
    void DropRun();
    // The threads of an earlier run have ended, or end now (stopped and joined).
    void EndEarlierRun();
    // Program exit: raises the stop, forgets a stop under way and ends every run at once.
    // True when a stop was under way.
    bool StopAtOnce();

  private:
    // Joins the retired runs whose workers have ended; checks again later while one works.
    void JoinRetiredRuns();
};
