// The asynchronous stop of a run: each step starts when the threads of the step before have
// reported their end on the control thread.
#include <QCoreApplication>
#include <QTimer>

#include <utility>

#include "control/FrontEnd.h"
#include "control/RunControl.h"
#include "control/RunControlState.h"
#include "control/Workspace.h"

namespace {

constexpr int kDownloadChecks = 21;  // at most 4.2 s for the workers whose handles were closed

bool IsCurrentStop(const RunControlState& state, int token) {
    return state.stop && state.stop->token == token && state.run &&
           state.run.get() == state.stop->run;
}

// The stop is over: the run goes, the run lock is released, then the callers continue.
void FinishStop(Workspace& workspace) {
    RunControlState& state = workspace.runs();
    state.DropRun();
    workspace.runLock.Release();
    std::vector<std::function<void()>> then = std::move(state.stop->then);
    state.stop.reset();
    state.status.stopping.store(false);
    workspace.frontEnd().EndWaitCursor();
    for (const auto& step : then) {
        if (step)
            step();
    }
}

// Closing the handles ended the blocked reads; the workers end within moments. At least
// one wait, at most kDownloadChecks of them, then the stop is over whatever still runs.
void CheckDownloads(Workspace& workspace, int token, int check) {
    RunControlState& state = workspace.runs();
    if (!IsCurrentStop(state, token))
        return;
    if (!state.run->DownloadsRunning() || check == kDownloadChecks) {
        FinishStop(workspace);
        return;
    }
    QTimer::singleShot(kDownloadWaitMs, &state.receiver,
                       [&workspace, token, check] { CheckDownloads(workspace, token, check + 1); });
}

void StopDownloads(Workspace& workspace, int token) {
    RunControlState& state = workspace.runs();
    if (!IsCurrentStop(state, token))
        return;
    state.run->CloseDownloads();
    QTimer::singleShot(kDownloadWaitMs, &state.receiver,
                       [&workspace, token] { CheckDownloads(workspace, token, 1); });
}

void StopCrawlers(Workspace& workspace, int token) {
    RunControlState& state = workspace.runs();
    if (!IsCurrentStop(state, token))
        return;
    ActiveRun& run = *state.run;
    run.StopCrawlers();
    run.WhenCrawlersEnded([&workspace, token] { StopDownloads(workspace, token); });
}

}  // namespace

void StopAll(Workspace& workspace, std::function<void()> then) {
    RunControlState& state = workspace.runs();
    state.status.stopRaised.exchange(1);
    if (state.stop) {
        state.stop->then.push_back(std::move(then));
        return;
    }
    if (!state.run || QCoreApplication::instance() == nullptr) {
        state.EndEarlierRun();
        workspace.runLock.Release();
        if (then)
            then();
        return;
    }
    const int token = ++state.stopTokens;
    state.stop = StopInProgress{token, state.run.get(), {}};
    state.stop->then.push_back(std::move(then));
    state.status.stopping.store(true);
    workspace.frontEnd().BeginWaitCursor();
    ActiveRun& run = *state.run;
    run.StopScheduler();
    run.WhenSchedulerEnded([&workspace, token] { StopCrawlers(workspace, token); });
}

bool ControlBusy(const Workspace& workspace) {
    return workspace.runs().stop.has_value();
}
