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
#include "run/RunStatus.h"
#include "run/SlotTable.h"
#include "store/DataUnit.h"
#include "store/ProjectRecord.h"
#include "store/ProjectStore.h"
#include "store/StoreStartup.h"

namespace {

constexpr int kBusyRetryMs = 20;

bool TakeRunLock(Workspace& workspace) {
    if (workspace.runLock.Acquire(workspace.dataDirectory()))
        return true;
    workspace.frontEnd().ShowMessage(RunLockHeldMessage(), kAppName, MessageIcon::Warning);
    return false;
}

// A start that failed part-way: whatever started is stopped again, then then runs.
void UndoFailedStart(Workspace& workspace, std::function<void()> then) {
    StopAll(workspace, std::move(then));
}

// The store failure stopped the run: the message says which database failed and why.
void ReportStoreFailure(Workspace& workspace, const StoreFailure& failure) {
    workspace.runs().stoppedByStore = true;
    workspace.frontEnd().ShowMessage(StoreFailureMessage(failure), kAppName, MessageIcon::Stop);
}

// On the control thread: the store has failed the run of that serial. It stops as Pause
// stops it (rows in work stay "D"), then the message follows. A stop under way finishes
// first; a failure of a run that a newer start replaced is left alone.
void StopForStoreFailure(Workspace& workspace, int serial, const StoreFailure& failure) {
    RunControlState& state = workspace.runs();
    if (ControlBusy(workspace)) {
        QTimer::singleShot(kBusyRetryMs, &state.receiver, [&workspace, serial, failure] {
            StopForStoreFailure(workspace, serial, failure);
        });
        return;
    }
    if (serial != state.serial)
        return;
    auto report = [&workspace, failure] { ReportStoreFailure(workspace, failure); };
    if (state.status.state == RUN_RUNNING)
        PauseProject(workspace, report);
    else if (RunThreadsAlive(workspace))
        StopAll(workspace, report);
    else
        report();
}

// Called on the engine thread that met the failure: the stop runs on the control thread.
// The workspace outlives the run's threads; the notice lives on the control thread and holds
// the failure under its own lock until that thread takes it.
std::function<void(const StoreFailure&)> StoreFailureHandler(Workspace& workspace, int serial) {
    auto notice =
        std::make_shared<StoreFailureNotice>([&workspace, serial](const StoreFailure& failure) {
            StopForStoreFailure(workspace, serial, failure);
        });
    return [notice](const StoreFailure& failure) { notice->Post(failure); };
}

// The run goes on without the file's cookies: a site that needs them refuses its pages, which
// the report then tells.
std::string CookiesFileUnreadMessage(const std::string& file) {
    return "The cookies file " + file + " cannot be read: the run starts without its cookies.";
}

// A new run of the current project: the threads of the earlier one have ended.
ActiveRun& BeginRun(Workspace& workspace) {
    RunControlState& state = workspace.runs();
    state.EndEarlierRun();
    ++state.serial;
    state.lastFailure.reset();
    state.stoppedByStore = false;
    state.run = std::make_unique<ActiveRun>(workspace.currentProject, workspace.store(),
                                            state.status, state.slots, workspace.frontEnd(),
                                            StoreFailureHandler(workspace, state.serial));
    if (state.run->context().cookiesFileUnread)
        workspace.frontEnd().ShowMessage(
            CookiesFileUnreadMessage(workspace.currentProject.cookiesFile), kAppName,
            MessageIcon::Warning);
    return *state.run;
}

// The tables could not be read at the start: the run does not start from guessed positions
// (which would end it at once as "done").
std::string StartReadFailureMessage(const Store& store, const std::string& reason) {
    return "The project cannot run: the database " + DatabasePath(store.dataDirectory()) +
           " cannot be read (" + reason +
           "). Run the project again once the database can be "
           "read.";
}

// The counts and positions the run starts from; false (with the message shown) when the
// tables cannot be read.
bool ReadRunStart(FrontEnd& frontEnd, RunContext& run, int& pendingLinks) {
    PrepareReasonTable(run);
    std::string reason;
    if (PrepareRunCounts(run, pendingLinks, reason) && SetLinkPositions(run, reason) &&
        SetFilePositions(run, reason))
        return true;
    frontEnd.ShowMessage(StartReadFailureMessage(run.store, reason), kAppName, MessageIcon::Stop);
    return false;
}

}  // namespace

bool RunProject(Workspace& workspace) {
    if (ControlBusy(workspace))
        return false;  // the front-ends wait for the end of the stop
    if (!TakeRunLock(workspace))
        return false;
    ActiveRun& run = BeginRun(workspace);
    int pendingLinks = 0;
    if (!ReadRunStart(workspace.frontEnd(), run.context(), pendingLinks)) {
        workspace.runs().EndEarlierRun();
        workspace.runLock.Release();
        return false;
    }
    RunStatus& status = workspace.status();
    status.stopRaised.exchange(0);
    status.state.exchange(RUN_RUNNING);
    // Before the threads start: a run that ends at once (its start page refused) shows its
    // finish after this caption, not before it.
    workspace.frontEnd().SetCaption(RunningCaption(workspace.currentProject.title));
    if (!run.StartThreads(pendingLinks > 0, workspace.crawlerCount)) {
        UndoFailedStart(workspace, [&workspace] {
            workspace.status().state.exchange(RUN_NONE);
            workspace.frontEnd().SetCaption(std::string(kNoProject));
        });
        return false;
    }
    return true;
}

// The new project is current whether or not it starts: one that does not start waits
// for Run under its own caption.
bool StartFromNew(Workspace& workspace) {
    const auto waitForRun = [&workspace] {
        workspace.status().state.exchange(RUN_WAITING);
        workspace.frontEnd().SetCaption(WaitingCaption(workspace.currentProject.title));
    };
    if (ControlBusy(workspace) || !TakeRunLock(workspace)) {
        waitForRun();
        return false;
    }
    ActiveRun& run = BeginRun(workspace);
    PrepareReasonTable(run.context());
    SetNewProjectPositions(run.context());
    workspace.slots().ClearTexts();
    workspace.status().stopRaised.exchange(0);
    // Before the threads start, as for Run: a run that ends at once sets its state and shows
    // its finish after these.
    workspace.status().state.exchange(RUN_RUNNING);
    workspace.frontEnd().SetCaption(RunningCaption(workspace.currentProject.title));
    if (run.StartThreads(true, workspace.crawlerCount))
        return true;
    UndoFailedStart(workspace, waitForRun);
    return false;
}

void PauseProject(Workspace& workspace, std::function<void()> then) {
    StopAll(workspace, [&workspace, then = std::move(then)] {
        workspace.frontEnd().ClearList();
        workspace.status().state.exchange(RUN_WAITING);
        workspace.frontEnd().SetCaption(PausedCaption(workspace.currentProject.title));
        if (then)
            then();
    });
}

bool StoppedByStoreFailure(const Workspace& workspace) {
    return workspace.runs().stoppedByStore;
}

std::optional<StoreFailure> LastRunStoreFailure(const Workspace& workspace) {
    const RunControlState& state = workspace.runs();
    return state.run ? state.run->context().failure.Failure() : state.lastFailure;
}

bool RunThreadsAlive(const Workspace& workspace) {
    const RunControlState& state = workspace.runs();
    return state.run && state.run->ThreadsAlive();
}

bool CrawlersRunning(const Workspace& workspace) {
    const RunControlState& state = workspace.runs();
    return state.run && !state.run->CrawlIsOver();
}

void ReleaseEndedRun(Workspace& workspace) {
    if (!RunThreadsAlive(workspace))
        workspace.runs().DropRun();
}

void EndFinishedRun(Workspace& workspace) {
    RunControlState& state = workspace.runs();
    if (!state.run || state.stop || workspace.status().state == RUN_RUNNING)
        return;
    state.EndEarlierRun();
    workspace.runLock.Release();  // the finish's own release then finds no run to wait for
}

void ProjectFinished(Workspace& workspace) {
    RunControlState& state = workspace.runs();
    if (state.run && !state.stop && QCoreApplication::instance() == nullptr) {
        state.EndEarlierRun();
        workspace.runLock.Release();
        return;
    }
    if (!state.run || state.stop) {
        if (!state.stop)
            workspace.runLock.Release();
        return;
    }
    // The scheduler has shown the finish and ends now; the crawlers have ended before it.
    const int serial = state.serial;
    state.run->WhenSchedulerEnded([&workspace, serial] {
        RunControlState& now = workspace.runs();
        if (now.serial != serial || now.stop || !now.run)
            return;
        now.run->WhenCrawlersEnded([&workspace, serial] {
            RunControlState& later = workspace.runs();
            if (later.serial != serial || later.stop || !later.run)
                return;
            later.DropRun();
            workspace.runLock.Release();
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

CommandStates QueryCommandStates(const Workspace& workspace, const CommandStates& previous) {
    const int runState = workspace.status().state;
    int rows = 0;
    if (!DataUnit([&] { rows = MasterRowCount(workspace.db()); })) {
        CommandStates states = CommandStatesFor(runState, kTemplateRowCount + 1);
        states.open = previous.open;
        states.manage = previous.manage;
        return states;
    }
    return CommandStatesFor(runState, rows);
}
