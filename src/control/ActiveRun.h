// The run of a project that run control holds: its context and the threads that work on
// it (the crawler pool and the download scheduler with its workers). Created on the control
// thread for each start, destroyed there once the threads have ended.
#pragma once

#include <functional>
#include <memory>

#include "platform/ThreadMailbox.h"
#include "run/RunContext.h"

class CrawlerPool;
class DownloadScheduler;

class ActiveRun {
  public:
    ActiveRun(const ProjectRecord& project, Store& store, RunStatus& status, SlotTable& slots,
              EngineEvents& events, std::function<void(const StoreFailure&)> onStoreFailure);
    // Stops whatever still runs and waits for every thread of the run.
    ~ActiveRun();
    ActiveRun(const ActiveRun&) = delete;
    ActiveRun& operator=(const ActiveRun&) = delete;

    RunContext& context() { return m_context; }
    const RunContext& context() const { return m_context; }

    // Starts crawlers (count of them, when withCrawlers) and the scheduler. False when a
    // thread could not be started (the threads started before it keep running).
    bool StartThreads(bool withCrawlers, int crawlers);

    // Raises the run's stop and asks the scheduler's thread to quit; does not wait.
    void StopScheduler();
    // Asks the live crawlers to stop; does not wait.
    void StopCrawlers();
    // Closes the handles of the running downloads, which ends their blocked reads.
    void CloseDownloads();

    // Runs then on the control thread once the scheduler's thread has ended (soon, when it
    // has ended already or never started). then runs at most once.
    void WhenSchedulerEnded(std::function<void()> then);
    // Runs then on the control thread once every crawler has ended; at most once.
    void WhenCrawlersEnded(std::function<void()> then);

    bool SchedulerAlive() const;
    bool CrawlIsOver() const { return m_context.crawlers.CrawlIsOver(); }
    bool DownloadsRunning() const { return m_context.slots.AnyRunning(); }
    // True while any thread of the run may still work.
    bool ThreadsAlive() const { return SchedulerAlive() || !CrawlIsOver(); }

  private:
    // The context of the calls posted to the control thread: they are dropped with the run.
    ThreadMailbox m_receiver;
    RunContext m_context;
    std::unique_ptr<CrawlerPool> m_crawlers;
    std::unique_ptr<DownloadScheduler> m_scheduler;
};
