// The asynchronous stop of a run: each step starts when the threads of the step before have
// reported their end on the control thread.
#include <QCoreApplication>
#include <QTimer>

#include <utility>

#include "control/FrontEnd.h"
#include "control/RunControl.h"
#include "control/RunControlState.h"
#include "control/RunLock.h"

namespace {

constexpr int kDownloadChecks = 21;  // at most 4.2 s for the workers whose handles were closed

bool IsCurrentStop(int token) {
    const RunControlState& state = State();
    return state.stop && state.stop->token == token && state.run &&
           state.run.get() == state.stop->run;
}

// The stop is over: the run goes, the run lock is released, then the callers continue.
void FinishStop() {
    RunControlState& state = State();
    DropRun();
    ReleaseRunLock();
    std::vector<std::function<void()>> then = std::move(state.stop->then);
    state.stop.reset();
    state.status.stopping.store(false);
    CurrentFrontEnd().EndWaitCursor();
    for (const auto& step : then) {
        if (step)
            step();
    }
}

// Closing the handles ended the blocked reads; the workers end within moments. At least
// one wait, at most kDownloadChecks of them, then the stop is over whatever still runs.
void CheckDownloads(int token, int check) {
    if (!IsCurrentStop(token))
        return;
    if (!State().run->DownloadsRunning() || check == kDownloadChecks) {
        FinishStop();
        return;
    }
    QTimer::singleShot(kDownloadWaitMs, QCoreApplication::instance(),
                       [token, check] { CheckDownloads(token, check + 1); });
}

void StopDownloads(int token) {
    if (!IsCurrentStop(token))
        return;
    State().run->CloseDownloads();
    QTimer::singleShot(kDownloadWaitMs, QCoreApplication::instance(),
                       [token] { CheckDownloads(token, 1); });
}

void StopCrawlers(int token) {
    if (!IsCurrentStop(token))
        return;
    ActiveRun& run = *State().run;
    run.StopCrawlers();
    run.WhenCrawlersEnded([token] { StopDownloads(token); });
}

}  // namespace

void StopAll(std::function<void()> then) {
    RunControlState& state = State();
    state.status.stopRaised.exchange(1);
    if (state.stop) {
        state.stop->then.push_back(std::move(then));
        return;
    }
    if (!state.run || QCoreApplication::instance() == nullptr) {
        EndEarlierRun();
        ReleaseRunLock();
        if (then)
            then();
        return;
    }
    const int token = ++state.stopTokens;
    state.stop = StopInProgress{token, state.run.get(), {}};
    state.stop->then.push_back(std::move(then));
    state.status.stopping.store(true);
    CurrentFrontEnd().BeginWaitCursor();
    ActiveRun& run = *state.run;
    run.StopScheduler();
    run.WhenSchedulerEnded([token] { StopCrawlers(token); });
}

void StopNow() {
    RunControlState& state = State();
    state.status.stopRaised.exchange(1);
    const bool stopping = state.stop.has_value();
    state.stop.reset();
    state.status.stopping.store(false);
    EndEarlierRun();
    ReleaseRunLock();
    if (stopping)
        CurrentFrontEnd().EndWaitCursor();
}

bool ControlBusy() {
    return State().stop.has_value();
}
