/*
 * Keeps the run's one scheduler in g_pMonitor and guards each use of it with g_monitorMutex.
 * g_bMonitorAlive is a separate gate: StartMonitor raises it before the thread starts, and
 * ReleaseMonitor deletes nothing while it is nonzero, so a scheduler that was told to quit stays
 * in place until a later release or start.
 */
#include <memory>
#include <mutex>

#include "download/CMonitor.h"
#include "download/Monitor.h"
#include "download/WorkerPool.h"
#include "store/ProjectRecord.h"
#include "store/RunState.h"

namespace {

std::mutex g_monitorMutex;
std::unique_ptr<CMonitor> g_pMonitor;  // the run's scheduler, under g_monitorMutex

// A thread that has already ended by the time of the check still counts as started.
bool WasStarted(const CMonitor& monitor) {
    return monitor.isRunning() || monitor.isFinished();
}

}  // namespace

bool StartMonitor() {
    // Called before the lock is taken, because ReleaseMonitor locks the same non-recursive mutex.
    ReleaseMonitor();
    const std::lock_guard lock(g_monitorMutex);
    if (g_pMonitor)
        return false;
    auto monitor = std::make_unique<CMonitor>(MonitorSettings::Of(g_CurrentProject));
    g_bMonitorAlive.exchange(1);
    monitor->start(QThread::NormalPriority);
    if (!WasStarted(*monitor)) {
        g_bMonitorAlive.exchange(0);
        return false;
    }
    g_pMonitor = std::move(monitor);
    return true;
}

void QuitMonitor() {
    const std::lock_guard lock(g_monitorMutex);
    if (g_pMonitor)
        g_pMonitor->quit();
}

void ReleaseMonitor() {
    std::unique_ptr<CMonitor> ended;
    {
        const std::lock_guard lock(g_monitorMutex);
        if (g_bMonitorAlive.load() != 0)
            return;
        ended = std::move(g_pMonitor);
    }
    ended.reset();  // its thread has run ExitInstance; this waits for the last instructions
    DownloadWorkers().JoinAll();
}

void WakeMonitor() {
    const std::lock_guard lock(g_monitorMutex);
    if (g_pMonitor)
        g_pMonitor->Wake();
}
