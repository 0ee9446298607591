// The crawler threads of one run, driven by run control from its control thread. The pool
// works on the run's context; it outlives its crawlers (its destructor stops and joins them).
#pragma once

#include <array>
#include <memory>
#include <mutex>

#include "run/CrawlerRoster.h"

class CrawlerThread;
class RunContext;

class CrawlerPool {
  public:
    explicit CrawlerPool(RunContext& run);
    // Stops the crawlers still running and joins every thread.
    ~CrawlerPool();
    CrawlerPool(const CrawlerPool&) = delete;
    CrawlerPool& operator=(const CrawlerPool&) = delete;

    // Starts crawler threads 0..count-1 for the run's project (loading the known-URL sets of
    // its tables first). For each: create the Crawler, mark it alive, start it at below-normal
    // priority. False when one cannot be created (those started before keep running).
    bool Start(int count);
    // Raises each live crawler to time-critical priority and posts CrawlerEvent::Stop to it.
    // Does not wait.
    void RequestStop();
    // True once every crawler of the run has ended.
    bool Ended() const;
    // Joins and deletes the crawler threads that have ended. Never blocks on a live crawler.
    void JoinEnded();
    // As many of the crawlers that poll for links as there are rows to examine look again at
    // once (all of them when the crawl may be over). Never blocks: while run control is busy
    // with the pool, the poll timers do it.
    void WakeWaiting();

  private:
    RunContext& m_run;
    // Run control changes the table from its thread; the crawlers only read it to wake each
    // other, without ever waiting for the mutex.
    std::mutex m_mutex;
    std::array<std::unique_ptr<CrawlerThread>, MAX_CRAWLERS> m_threads;
};
