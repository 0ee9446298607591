#include "run/RunContext.h"

#include <utility>

RunContext::RunContext(const ProjectRecord& project, Store& store, RunStatus& status,
                       SlotTable& slots, EngineEvents& events,
                       std::function<void(const StoreFailure&)> onStoreFailure)
    : project(project),
      store(store),
      status(status),
      slots(slots),
      events(events),
      stop(&status.stopRaised),
      failure(store.databasePath(),
              [this, onStoreFailure = std::move(onStoreFailure)](const StoreFailure& first) {
                  stop.Request();
                  if (onStoreFailure)
                      onStoreFailure(first);
              }) {}

void RunContext::WakeWaitingCrawlers() const {
    const std::unique_lock lock(m_wakerMutex, std::try_to_lock);
    if (lock.owns_lock() && m_crawlerWaker)
        m_crawlerWaker();
}

void RunContext::SetCrawlerWaker(std::function<void()> waker) {
    const std::lock_guard lock(m_wakerMutex);
    m_crawlerWaker = std::move(waker);
}
