/*
 * Owns the run's download scheduler: start, quit and wake reach it under g_schedulerMutex, and
 * release takes it out under the same lock. Its end takes two steps, QuitScheduler asking and a
 * later ReleaseScheduler deleting, and the second does nothing until g_schedulerAlive is 0.
 */
#include <memory>
#include <mutex>

#include "download/DownloadScheduler.h"
#include "download/SchedulerControl.h"
#include "download/WorkerPool.h"
#include "store/ProjectRecord.h"
#include "store/RunState.h"

namespace {

std::mutex g_schedulerMutex;
std::unique_ptr<DownloadScheduler> g_scheduler;  // the run's scheduler, under g_schedulerMutex

bool WasStarted(const DownloadScheduler& scheduler) {
    return scheduler.isRunning() || scheduler.isFinished();
}

}  // namespace

bool StartScheduler() {
    ReleaseScheduler();
    const std::lock_guard lock(g_schedulerMutex);
    if (g_scheduler)
        return false;
    auto scheduler = std::make_unique<DownloadScheduler>(SchedulerSettings::Of(g_CurrentProject));
    g_schedulerAlive.exchange(1);
    scheduler->start(QThread::NormalPriority);
    if (!WasStarted(*scheduler)) {
        // Left at 1, the flag would make later ReleaseScheduler calls return early.
        g_schedulerAlive.exchange(0);
        return false;
    }
    g_scheduler = std::move(scheduler);
    return true;
}

void QuitScheduler() {
    const std::lock_guard lock(g_schedulerMutex);
    if (g_scheduler)
        g_scheduler->quit();
}

void ReleaseScheduler() {
    // Declared outside the locked block so that the wait for the thread and JoinAll run without
    // the mutex; WakeScheduler and QuitScheduler can take it meanwhile.
    std::unique_ptr<DownloadScheduler> ended;
    {
        const std::lock_guard lock(g_schedulerMutex);
        if (g_schedulerAlive.load() != 0)
            return;
        ended = std::move(g_scheduler);
    }
    ended.reset();  // its thread has run Finish; this waits for the last instructions
    DownloadWorkers().JoinAll();
}

void WakeScheduler() {
    const std::lock_guard lock(g_schedulerMutex);
    if (g_scheduler)
        g_scheduler->Wake();
}
