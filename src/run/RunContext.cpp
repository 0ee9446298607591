/*
 * Builds the shared state of a run and connects its parts through callbacks. A store failure
 * raises the run's stop, a robots.txt answer wakes the scheduler, and a Crawl-delay raises the
 * host's gap.
 */
#include "run/RunContext.h"

#include <algorithm>
#include <utility>

#include "platform/TimerScale.h"
#include "platform/Url.h"

namespace {

// The project's jar (null with cookies off); fileUnread is set when its file cannot be read.
std::shared_ptr<CookieJar> ProjectCookies(const ProjectRecord& project, bool& fileUnread) {
    if (project.cookies == 0)
        return nullptr;
    bool fileRead = true;
    std::shared_ptr<CookieJar> jar = CookieJar::Open(project.cookiesFile, fileRead);
    fileUnread = !fileRead;
    return jar;
}

HostLimits HostLimitsOf(const ProjectRecord& project) {
    // A negative connection setting becomes 0, and a delay of 0 or less gives no gap.
    return HostLimits{
        .connections = std::max(0, project.hostConnections),
        .gapMs = project.hostDelayMs > 0 ? ScaledMilliseconds(project.hostDelayMs) : 0};
}

}  // namespace

// Members are initialised in the order of their declaration, not of this list. cookiesFileUnread
// has to come before cookies, or its default would overwrite what ProjectCookies reports.
RunContext::RunContext(const ProjectRecord& project, Store& store, RunStatus& status,
                       SlotTable& slots, EngineEvents& events,
                       std::function<void(const StoreFailure&)> onStoreFailure)
    : project(project),
      store(store),
      status(status),
      slots(slots),
      events(events),
      stop(&status.stopRaised),
      hosts(HostLimitsOf(project)),
      failure(store.databasePath(),
              [this, onStoreFailure = std::move(onStoreFailure)](const StoreFailure& first) {
                  stop.Request();
                  if (onStoreFailure)
                      onStoreFailure(first);
              }),
      cookies(ProjectCookies(project, cookiesFileUnread)),
      robots(
          project, stop.Token(), [this] { WakeScheduler(); },
          [this](const std::string& robotsUrl, int ms) {
              hosts.RaiseGap(HostKeyOf(robotsUrl), ScaledMilliseconds(ms));
          }) {
    status.BeginRunCounts();
}

void RunContext::Waker::Wake() const {
    const std::unique_lock lock(m_mutex, std::try_to_lock);
    if (lock.owns_lock() && m_wake)
        m_wake();
}

// Wake calls m_wake under the same mutex, so once Set returns, the previous callback is neither
// running nor able to start. For the same reason a callback must not call Set on its own waker.
void RunContext::Waker::Set(std::function<void()> wake) {
    const std::lock_guard lock(m_mutex);
    m_wake = std::move(wake);
}
