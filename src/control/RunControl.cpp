#include "control/RunControl.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "control/ActiveRun.h"
#include "control/Captions.h"
#include "control/FrontEnd.h"
#include "control/RunLock.h"
#include "control/RunPositions.h"
#include "control/RunWaits.h"
#include "store/Connection.h"
#include "store/DataUnit.h"
#include "store/ProjectRecord.h"
#include "store/ProjectStore.h"
#include "store/StoreStartup.h"

namespace {

constexpr int kCrawlers = 5;
constexpr auto kDownloadWait = std::chrono::milliseconds(200);
constexpr int kDownloadChecks = 21;
constexpr int kBusyRetryMs = 20;

// What run control keeps between runs, and the run it holds. Touched on the control thread
// only, except for the status and the slots, which the run's threads update.
struct RunControlState {
    RunStatus status;
    SlotTable slots;
    std::unique_ptr<ActiveRun> run;
    int serial = 0;  // counts the starts, so a late store failure finds its own run
    std::optional<StoreFailure> lastFailure;  // of the run let go last
    bool stoppedByStore = false;              // set once a run was stopped for a store failure
};

RunControlState& State() {
    static RunControlState state;
    return state;
}

bool TakeRunLock() {
    if (AcquireRunLock(DataDirectory()))
        return true;
    CurrentFrontEnd().ShowMessage(RunLockHeldMessage(), kAppName, MessageIcon::Warning);
    return false;
}

// Lets the run go once its threads have ended; its store failure is kept.
void DropRun() {
    RunControlState& state = State();
    if (!state.run)
        return;
    state.lastFailure = state.run->context().failure.Failure();
    state.run.reset();
}

// The threads of an earlier run end on their own once it has finished; a new start waits
// for them so that no two schedulers ever work at once.
void WaitForEarlierRun() {
    BusyScope busy;
    WaitUntil([] { return !RunThreadsAlive(); });
    DropRun();
}

// Closing the handles ends blocked reads; the workers then end within moments.
void StopDownloads(ActiveRun& run) {
    run.CloseDownloads();
    WaitFor(kDownloadWait);
    for (int check = 1; check <= kDownloadChecks; ++check) {
        if (!run.DownloadsRunning() || check == kDownloadChecks)
            break;
        WaitFor(kDownloadWait);
    }
}

// A start that failed part-way: whatever started is stopped again.
void UndoFailedStart() {
    StopAll();
}

// On the control thread: the store has failed the run of that serial. It stops as Pause
// stops it (rows in work stay "D"), then the message says which database failed and why. A
// command inside its waits finishes first; a failure of a run that a newer start replaced
// is left alone.
void StopForStoreFailure(int serial, const StoreFailure& failure) {
    if (ControlBusy()) {
        QTimer::singleShot(kBusyRetryMs, QCoreApplication::instance(),
                           [serial, failure] { StopForStoreFailure(serial, failure); });
        return;
    }
    RunControlState& state = State();
    if (serial != state.serial)
        return;
    if (state.status.state == RUN_RUNNING)
        PauseProject();
    else if (RunThreadsAlive())
        StopAll();
    state.stoppedByStore = true;
    CurrentFrontEnd().ShowMessage(StoreFailureMessage(failure), kAppName, MessageIcon::Stop);
}

// Called on the engine thread that met the failure: the stop runs on the control thread.
std::function<void(const StoreFailure&)> StoreFailureHandler(int serial) {
    return [serial](const StoreFailure& failure) {
        QCoreApplication* app = QCoreApplication::instance();
        if (app != nullptr)
            QMetaObject::invokeMethod(
                app, [serial, failure] { StopForStoreFailure(serial, failure); },
                Qt::QueuedConnection);
    };
}

// A new run of the current project: the threads of the earlier one have ended.
ActiveRun& BeginRun() {
    WaitForEarlierRun();
    RunControlState& state = State();
    ++state.serial;
    state.lastFailure.reset();
    state.stoppedByStore = false;
    state.run = std::make_unique<ActiveRun>(g_CurrentProject, state.status, state.slots,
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
    if (!TakeRunLock())
        return false;
    ActiveRun& run = BeginRun();
    int pendingLinks = 0;
    if (!ReadRunStart(run.context(), pendingLinks)) {
        DropRun();
        ReleaseRunLock();
        return false;
    }
    RunStatus& status = CurrentRunStatus();
    status.stopRaised.exchange(0);
    status.state.exchange(RUN_RUNNING);
    if (!run.StartThreads(pendingLinks > 0, kCrawlers)) {
        UndoFailedStart();
        status.state.exchange(RUN_NONE);
        CurrentFrontEnd().SetCaption(std::string(kNoProject));
        return false;
    }
    CurrentFrontEnd().SetCaption(RunningCaption(g_CurrentProject.title));
    return true;
}

// The new project is current whether or not it starts: one that does not start waits
// for Run under its own caption.
bool StartFromNew() {
    RunStatus& status = CurrentRunStatus();
    if (TakeRunLock()) {
        ActiveRun& run = BeginRun();
        SetNewProjectPositions(run.context());
        CurrentSlots().ClearTexts();
        status.stopRaised.exchange(0);
        if (run.StartThreads(true, kCrawlers)) {
            status.state.exchange(RUN_RUNNING);
            CurrentFrontEnd().SetCaption(RunningCaption(g_CurrentProject.title));
            return true;
        }
        UndoFailedStart();
    }
    status.state.exchange(RUN_WAITING);
    CurrentFrontEnd().SetCaption(WaitingCaption(g_CurrentProject.title));
    return false;
}

void PauseProject() {
    WaitCursor wait;
    StopAll();
    CurrentFrontEnd().ClearList();
    CurrentRunStatus().state.exchange(RUN_WAITING);
    CurrentFrontEnd().SetCaption(PausedCaption(g_CurrentProject.title));
}

void StopAll() {
    BusyScope busy;
    WaitCursor wait;
    RunControlState& state = State();
    state.status.stopRaised.exchange(1);
    if (state.run) {
        ActiveRun& run = *state.run;
        state.status.stopping.store(true);
        run.StopScheduler();
        WaitUntil([&run] { return !run.SchedulerAlive(); });
        run.StopCrawlers();
        WaitUntil([&run] { return run.CrawlIsOver(); });
        StopDownloads(run);
        DropRun();
        state.status.stopping.store(false);
    }
    ReleaseRunLock();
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
    WaitForEarlierRun();
    ReleaseRunLock();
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
