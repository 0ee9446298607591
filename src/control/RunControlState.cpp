#include "control/RunControlState.h"
#include "control/Workspace.h"

#include <QCoreApplication>
#include <QTimer>

RunControlState& State() {
    return CurrentWorkspace().runs();
}

namespace {

// Joins the retired runs whose workers have ended.
void JoinRetiredRuns() {
    auto& retired = State().retired;
    std::erase_if(retired,
                  [](const std::unique_ptr<ActiveRun>& run) { return !run->DownloadsRunning(); });
    if (!retired.empty())
        QTimer::singleShot(kDownloadWaitMs, QCoreApplication::instance(), JoinRetiredRuns);
}

}  // namespace

void DropRun() {
    RunControlState& state = State();
    if (!state.run)
        return;
    state.lastFailure = state.run->context().failure.Failure();
    if (!state.run->DownloadsRunning() || QCoreApplication::instance() == nullptr) {
        state.run.reset();
        return;
    }
    state.retired.push_back(std::move(state.run));
    if (state.retired.size() == 1)
        QTimer::singleShot(kDownloadWaitMs, QCoreApplication::instance(), JoinRetiredRuns);
}

// A new start never works beside the threads of an earlier run, so no two schedulers ever
// work at once. (Commands wait while a stop is under way, so the threads left here are those
// of a finished run, which end on their own.)
void EndEarlierRun() {
    RunControlState& state = State();
    if (state.run) {
        state.lastFailure = state.run->context().failure.Failure();
        state.run.reset();  // stops and joins whatever still works
    }
    state.retired.clear();
}
