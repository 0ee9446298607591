// The one owner of a crawler thread: it creates the crawler and its QThread, starts it,
// asks it to stop, and joins and deletes both. No thread outlives its owner.
#pragma once

#include <memory>

class Crawler;
class QThread;
class RunContext;

class CrawlerThread {
  public:
    CrawlerThread(RunContext& run, int index);
    // Stops a crawler still running and waits for its thread.
    ~CrawlerThread();
    CrawlerThread(const CrawlerThread&) = delete;
    CrawlerThread& operator=(const CrawlerThread&) = delete;

    // Starts the thread at below-normal priority. False when it cannot be started.
    bool Start();
    // Raises the thread to time-critical priority and posts CrawlerEvent::Stop. Does not wait.
    void Stop();
    // Posts CrawlerEvent::Wake to the crawler (from any thread).
    void Wake();
    // True once the crawler's loop has ended (its alive flag is 0 then).
    bool Ended() const;
    // Waits for the end of the thread (brief once Ended() is true).
    void Join();

  private:
    class Loop;
    RunContext& m_run;
    std::unique_ptr<Crawler> m_crawler;
    std::unique_ptr<Loop> m_thread;
};
