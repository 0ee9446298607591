#include "control/RunControl.h"

#include <QCoreApplication>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "control/ActiveRun.h"
#include "control/Captions.h"
#include "control/FrontEnd.h"
#include "control/RunControlState.h"
#include "control/RunLock.h"
#include "control/RunPositions.h"
#include "control/StoreFailureNotice.h"
#include "control/Workspace.h"
#include "store/Connection.h"
#include "store/DataUnit.h"
#include "store/ProjectRecord.h"
#include "store/ProjectStore.h"
#include "store/StoreStartup.h"

namespace {

constexpr int kCrawlers = 5;
constexpr int kBusyRetryMs = 20;

bool TakeRunLock() {
    if (AcquireRunLock(DataDirectory()))
        return true;
    CurrentFrontEnd().ShowMessage(RunLockHeldMessage(), kAppName, MessageIcon::Warning);
    return false;
}

// A start that failed part-way: whatever started is stopped again, then then runs.
void UndoFailedStart(std::function<void()> then) {
    StopAll(std::move(then));
}

// The store failure stopped the run: the message says which database failed and why.
void ReportStoreFailure(const StoreFailure& failure) {
    State().stoppedByStore = true;
    CurrentFrontEnd().ShowMessage(StoreFailureMessage(failure), kAppName, MessageIcon::Stop);
}

// On the control thread: the store has failed the run of that serial. It stops as Pause
// stops it (rows in work stay "D"), then the message follows. A stop under way finishes
// first; a failure of a run that a newer start replaced is left alone.
void StopForStoreFailure(int serial, const StoreFailure& failure) {
    if (ControlBusy()) {
        QTimer::singleShot(kBusyRetryMs, QCoreApplication::instance(),
                           [serial, failure] { StopForStoreFailure(serial, failure); });
        return;
    }
    RunControlState& state = State();
    if (serial != state.serial)
        return;
    auto report = [failure] { ReportStoreFailure(failure); };
    if (state.status.state == RUN_RUNNING)
        PauseProject(report);
    else if (RunThreadsAlive())
        StopAll(report);
    else
        report();
}

// Called on the engine thread that met the failure: the stop runs on the control thread.
std::function<void(const StoreFailure&)> StoreFailureHandler(int serial) {
    auto notice = std::make_shared<StoreFailureNotice>(
        [serial](const StoreFailure& failure) { StopForStoreFailure(serial, failure); });
    return [notice](const StoreFailure& failure) { notice->Post(failure); };
}

// A new run of the current project: the threads of the earlier one have ended.
ActiveRun& BeginRun() {
    EndEarlierRun();
    RunControlState& state = State();
    ++state.serial;
    state.lastFailure.reset();
    state.stoppedByStore = false;
    state.run = std::make_unique<ActiveRun>(CurrentProject(), state.status, state.slots,
                                            CurrentFrontEnd(), StoreFailureHandler(state.serial));
    return *state.run;
}

// The tables could not be read at the start: the run does not start from guessed positions
// (which would end it at once as "done").
std::string StartReadFailureMessage(const std::string& reason) {
    return "The project cannot run: the database " + DatabasePath(DataDirectory()) +
           " cannot be read (" + reason +
           "). Run the project again once the database can be "
           "read.";
}

// The counts and positions the run starts from; false (with the message shown) when the
// tables cannot be read.
bool ReadRunStart(RunContext& run, int& pendingLinks) {
    std::string reason;
    if (PrepareRunCounts(run, pendingLinks, reason) && SetLinkPositions(run, reason) &&
        SetFilePositions(run, reason))
        return true;
    CurrentFrontEnd().ShowMessage(StartReadFailureMessage(reason), kAppName, MessageIcon::Stop);
    return false;
}

}  // namespace

RunStatus& CurrentRunStatus() {
    return State().status;
}

SlotTable& CurrentSlots() {
    return State().slots;
}

bool RunProject() {
    if (ControlBusy())
        return false;  // the front-ends wait for the end of the stop
    if (!TakeRunLock())
        return false;
    ActiveRun& run = BeginRun();
    int pendingLinks = 0;
    if (!ReadRunStart(run.context(), pendingLinks)) {
        EndEarlierRun();
        ReleaseRunLock();
        return false;
    }
    RunStatus& status = CurrentRunStatus();
    status.stopRaised.exchange(0);
    status.state.exchange(RUN_RUNNING);
    if (!run.StartThreads(pendingLinks > 0, kCrawlers)) {
        UndoFailedStart([] {
            CurrentRunStatus().state.exchange(RUN_NONE);
            CurrentFrontEnd().SetCaption(std::string(kNoProject));
        });
        return false;
    }
    CurrentFrontEnd().SetCaption(RunningCaption(CurrentProject().title));
    return true;
}

// The new project is current whether or not it starts: one that does not start waits
// for Run under its own caption.
bool StartFromNew() {
    const auto waitForRun = [] {
        CurrentRunStatus().state.exchange(RUN_WAITING);
        CurrentFrontEnd().SetCaption(WaitingCaption(CurrentProject().title));
    };
    if (ControlBusy() || !TakeRunLock()) {
        waitForRun();
        return false;
    }
    ActiveRun& run = BeginRun();
    SetNewProjectPositions(run.context());
    CurrentSlots().ClearTexts();
    CurrentRunStatus().stopRaised.exchange(0);
    if (run.StartThreads(true, kCrawlers)) {
        CurrentRunStatus().state.exchange(RUN_RUNNING);
        CurrentFrontEnd().SetCaption(RunningCaption(CurrentProject().title));
        return true;
    }
    UndoFailedStart(waitForRun);
    return false;
}

void PauseProject(std::function<void()> then) {
    StopAll([then = std::move(then)] {
        CurrentFrontEnd().ClearList();
        CurrentRunStatus().state.exchange(RUN_WAITING);
        CurrentFrontEnd().SetCaption(PausedCaption(CurrentProject().title));
        if (then)
            then();
    });
}

bool StoppedByStoreFailure() {
    return State().stoppedByStore;
}

std::optional<StoreFailure> LastRunStoreFailure() {
    const RunControlState& state = State();
    return state.run ? state.run->context().failure.Failure() : state.lastFailure;
}

bool RunThreadsAlive() {
    const RunControlState& state = State();
    return state.run && state.run->ThreadsAlive();
}

bool CrawlersRunning() {
    const RunControlState& state = State();
    return state.run && !state.run->CrawlIsOver();
}

void ReleaseEndedRun() {
    if (!RunThreadsAlive())
        DropRun();
}

void ProjectFinished() {
    RunControlState& state = State();
    if (state.run && !state.stop && QCoreApplication::instance() == nullptr) {
        EndEarlierRun();
        ReleaseRunLock();
        return;
    }
    if (!state.run || state.stop) {
        if (!state.stop)
            ReleaseRunLock();
        return;
    }
    // The scheduler has shown the finish and ends now; the crawlers have ended before it.
    const int serial = state.serial;
    state.run->WhenSchedulerEnded([serial] {
        RunControlState& now = State();
        if (now.serial != serial || now.stop || !now.run)
            return;
        now.run->WhenCrawlersEnded([serial] {
            RunControlState& later = State();
            if (later.serial != serial || later.stop || !later.run)
                return;
            DropRun();
            ReleaseRunLock();
        });
    });
}

CommandStates CommandStatesFor(int runState, int masterRowCount) {
    const bool hasProjects = masterRowCount != kTemplateRowCount;
    CommandStates states;
    states.open = runState != RUN_RUNNING && hasProjects;
    states.run = runState == RUN_WAITING;
    states.pause = runState == RUN_RUNNING;
    states.del = runState == RUN_RUNNING || runState == RUN_WAITING || runState == RUN_DONE;
    states.manage = hasProjects;
    states.compact = runState != RUN_RUNNING;
    states.report = runState == RUN_WAITING || runState == RUN_DONE;
    return states;
}

CommandStates QueryCommandStates(const CommandStates& previous) {
    const int runState = CurrentRunStatus().state;
    int rows = 0;
    if (!DataUnit([&] { rows = MasterRowCount(); })) {
        CommandStates states = CommandStatesFor(runState, kTemplateRowCount + 1);
        states.open = previous.open;
        states.manage = previous.manage;
        return states;
    }
    return CommandStatesFor(runState, rows);
}
