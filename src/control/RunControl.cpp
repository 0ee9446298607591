#include "control/RunControl.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <string>

#include "control/Captions.h"
#include "control/EngineThreads.h"
#include "control/FrontEnd.h"
#include "control/RunLock.h"
#include "control/RunPositions.h"
#include "control/RunWaits.h"
#include "store/Connection.h"
#include "store/DataUnit.h"
#include "store/ProjectRecord.h"
#include "store/ProjectStore.h"
#include "store/RunState.h"
#include "store/StoreFailure.h"
#include "store/StoreStartup.h"

namespace {

constexpr int kCrawlers = 5;
constexpr auto kDownloadWait = std::chrono::milliseconds(200);
constexpr int kDownloadChecks = 21;
constexpr int kBusyRetryMs = 20;

// Set once a run has been stopped for a store failure; cleared by the next start.
std::atomic<bool> g_stoppedByStore{false};

bool TakeRunLock() {
    if (AcquireRunLock(DataDirectory()))
        return true;
    CurrentFrontEnd().ShowMessage(RunLockHeldMessage(), kAppName, MessageIcon::Warning);
    return false;
}

// The threads of an earlier run end on their own once it has finished; a new start waits
// for them so that no two schedulers ever work at once.
void WaitForEarlierRun() {
    BusyScope busy;
    WaitUntil([] { return g_schedulerAlive == 0 && CrawlIsOver(); });
    ReleaseScheduler();
    ReleaseCrawlers();
}

// Closing the handles ends blocked reads; the workers then end within moments.
void StopDownloads() {
    CloseRunningSlotHandles();
    WaitFor(kDownloadWait);
    for (int check = 1; check <= kDownloadChecks; ++check) {
        if (!AnySlotRunning() || check == kDownloadChecks)
            break;
        WaitFor(kDownloadWait);
    }
}

// A start that failed part-way: whatever started is stopped again.
void UndoFailedStart() {
    StopAll();
}

// On the control thread: the store has failed the run. It stops as Pause stops it (rows in
// work stay "D"), then the message says which database failed and why. A command inside its
// waits finishes first.
void StopForStoreFailure() {
    if (ControlBusy()) {
        QTimer::singleShot(kBusyRetryMs, QCoreApplication::instance(), StopForStoreFailure);
        return;
    }
    const std::optional<StoreFailure> failure = RunStoreFailure();
    if (!failure)
        return;
    if (g_runState == RUN_RUNNING)
        PauseProject();
    else if (g_schedulerAlive != 0 || !CrawlIsOver())
        StopAll();
    g_stoppedByStore.store(true);
    CurrentFrontEnd().ShowMessage(StoreFailureMessage(*failure), kAppName, MessageIcon::Stop);
}

// Called on the engine thread that met the failure: the stop runs on the control thread.
void PostStoreFailure() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app != nullptr)
        QMetaObject::invokeMethod(app, StopForStoreFailure, Qt::QueuedConnection);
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
bool ReadRunStart(int& pendingLinks) {
    std::string reason;
    if (PrepareRunCounts(g_CurrentProject, pendingLinks, reason) &&
        SetLinkPositions(g_CurrentProject, reason) && SetFilePositions(g_CurrentProject, reason))
        return true;
    CurrentFrontEnd().ShowMessage(StartReadFailureMessage(reason), kAppName, MessageIcon::Stop);
    return false;
}

}  // namespace

bool StartProject(bool withCrawlers) {
    WaitForEarlierRun();
    SetStoreFailureListener(PostStoreFailure);
    ClearStoreFailure();
    g_stoppedByStore.store(false);
    g_crawlerCount = kCrawlers;
    if (withCrawlers && !StartCrawlers())
        return false;
    ResetSlotResults();
    return StartScheduler();
}

bool RunProject() {
    if (!TakeRunLock())
        return false;
    int pendingLinks = 0;
    if (!ReadRunStart(pendingLinks)) {
        ReleaseRunLock();
        return false;
    }
    g_stop.exchange(0);
    g_runState.exchange(RUN_RUNNING);
    if (!StartProject(pendingLinks > 0)) {
        UndoFailedStart();
        g_runState.exchange(RUN_NONE);
        CurrentFrontEnd().SetCaption(std::string(kNoProject));
        return false;
    }
    CurrentFrontEnd().SetCaption(RunningCaption(g_CurrentProject.title));
    return true;
}

// The new project is current whether or not it starts: one that does not start waits
// for Run under its own caption.
bool StartFromNew() {
    if (TakeRunLock()) {
        SetNewProjectPositions();
        ClearSlotTexts();
        if (StartProject(true)) {
            g_runState.exchange(RUN_RUNNING);
            CurrentFrontEnd().SetCaption(RunningCaption(g_CurrentProject.title));
            return true;
        }
        UndoFailedStart();
    }
    g_runState.exchange(RUN_WAITING);
    CurrentFrontEnd().SetCaption(WaitingCaption(g_CurrentProject.title));
    return false;
}

void PauseProject() {
    WaitCursor wait;
    StopAll();
    CurrentFrontEnd().ClearList();
    g_runState.exchange(RUN_WAITING);
    CurrentFrontEnd().SetCaption(PausedCaption(g_CurrentProject.title));
}

void StopAll() {
    BusyScope busy;
    WaitCursor wait;
    g_stop.exchange(1);
    QuitScheduler();
    WaitUntil([] { return g_schedulerAlive == 0; });
    StopCrawlers();
    WaitUntil([] { return CrawlIsOver(); });
    StopDownloads();
    ReleaseScheduler();
    ReleaseCrawlers();
    ReleaseRunLock();
}

bool StoppedByStoreFailure() {
    return g_stoppedByStore.load();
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
    const int runState = g_runState;
    int rows = 0;
    if (!DataUnit([&] { rows = MasterRowCount(); })) {
        CommandStates states = CommandStatesFor(runState, kTemplateRowCount + 1);
        states.open = previous.open;
        states.manage = previous.manage;
        return states;
    }
    return CommandStatesFor(runState, rows);
}
