// Everything one run of a project shares between its threads: the project's settings as the
// run started with them, the run's stop, the link frontier, the file queue, the crawler roster
// and the run's store failure record, beside what outlives the run (the status the front-ends
// read, the slot table, the receiver of the engine's notices and the store the run works on).
// Run control creates one per run and keeps it until every thread of the run has ended; the
// crawlers, the scheduler and the workers get it by reference. The engine threads reach the
// database only through the run's store, each on its own connection (ThisThreadsConnection).
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "platform/CookieJar.h"
#include "run/CrawlerRoster.h"
#include "run/EngineEvents.h"
#include "run/FileQueue.h"
#include "run/HostLimiter.h"
#include "run/LinkFrontier.h"
#include "run/RobotsCache.h"
#include "run/RunStatus.h"
#include "run/RunStop.h"
#include "run/SizeAnswers.h"
#include "run/SlotTable.h"
#include "store/ProjectRecord.h"
#include "store/Store.h"
#include "store/StoreFailure.h"

class RunContext {
  public:
    // onStoreFailure: called on the engine thread that met the run's store failure, after the
    // run's stop went up (run control posts it to its own thread).
    RunContext(const ProjectRecord& project, Store& store, RunStatus& status, SlotTable& slots,
               EngineEvents& events, std::function<void(const StoreFailure&)> onStoreFailure = {});
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    const ProjectRecord project;
    Store& store;
    RunStatus& status;
    SlotTable& slots;
    EngineEvents& events;
    RunStop stop;
    LinkFrontier links;
    FileQueue files;
    CrawlerRoster crawlers;
    SizeAnswers sizes;  // the size verdict of every URL asked for in this run
    // Transfers in flight and the gap between their starts per host, starting from the
    // project's limits; the workers that share a const context take places in it too.
    mutable HostLimiter hosts;
    StoreFailureRecord failure;
    // The project has its reasons table, so failures and skipped files are written there. Set
    // by run control before the run's threads start; a run without it writes no reasons.
    bool keepsReasons = false;
    // The project's cookies file could not be read into the run's jar (which starts empty).
    bool cookiesFileUnread = false;
    // With the project's cookies on, every transfer of the run shares this jar while the run
    // lives; with them off, none does.
    const UsedCookieJar cookies;

    bool StopRequested() const { return stop.Requested(); }

    // The calling thread's connection of the run's store (opened on its first use); throws
    // DbError when it cannot be opened, for the caller's data unit.
    Database& ThisThreadsConnection() const { return store.ThisThreadsConnection(); }

    // The crawlers that poll for links look again at once. Never blocks.
    void WakeWaitingCrawlers() const { m_crawlerWaker.Wake(); }
    // Set by the crawler pool while it runs crawlers on this context (null: nobody to wake).
    void SetCrawlerWaker(std::function<void()> waker) { m_crawlerWaker.Set(std::move(waker)); }

    // The download scheduler looks at the file table now instead of at its next tick (new
    // file rows, the crawl's end). Never blocks.
    void WakeScheduler() const { m_schedulerWaker.Wake(); }
    // Set by the scheduler while its loop runs (null: nobody to wake).
    void SetSchedulerWaker(std::function<void()> waker) { m_schedulerWaker.Set(std::move(waker)); }

    // Tells the receiver that slot changed; never blocks.
    void NotifySlotChanged(int slot) const { events.PostSlotChanged(slot); }

  private:
    // A call that another thread sets and clears; a wake that meets the setter is dropped,
    // as the woken side looks again on its own timer anyway.
    class Waker {
      public:
        void Wake() const;
        void Set(std::function<void()> wake);

      private:
        mutable std::mutex m_mutex;
        std::function<void()> m_wake;  // under m_mutex
    };

    Waker m_crawlerWaker;
    Waker m_schedulerWaker;

  public:
    // After the wakers: a fetch that ends while the run goes may still wake the scheduler.
    mutable RobotsCache robots;
};
