#include "control/RunControlState.h"

#include <QCoreApplication>
#include <QTimer>

void RunControlState::JoinRetiredRuns() {
    std::erase_if(retired,
                  [](const std::unique_ptr<ActiveRun>& run) { return !run->DownloadsRunning(); });
    if (!retired.empty())
        QTimer::singleShot(kDownloadWaitMs, &receiver, [this] { JoinRetiredRuns(); });
}

void RunControlState::DropRun() {
    if (!run)
        return;
    lastFailure = run->context().failure.Failure();
    if (!run->DownloadsRunning() || QCoreApplication::instance() == nullptr) {
        run.reset();
        return;
    }
    retired.push_back(std::move(run));
    if (retired.size() == 1)
        QTimer::singleShot(kDownloadWaitMs, &receiver, [this] { JoinRetiredRuns(); });
}

// A new start never works beside the threads of an earlier run, so no two schedulers ever
// work at once. (Commands wait while a stop is under way, so the threads left here are those
// of a finished run, which end on their own.)
void RunControlState::EndEarlierRun() {
    if (run) {
        lastFailure = run->context().failure.Failure();
        run.reset();  // stops and joins whatever still works
    }
    retired.clear();
}

bool RunControlState::StopAtOnce() {
    status.stopRaised.exchange(1);
    const bool stopping = stop.has_value();
    stop.reset();
    status.stopping.store(false);
    EndEarlierRun();
    return stopping;
}
