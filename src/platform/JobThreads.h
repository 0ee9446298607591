// Threads that run one job each and then wait a while for the next, instead of a new thread
// per job: a crawl runs a fetch per page, and creating and ending a thread (its stack mapped,
// then unmapped on every core) costs more than fetching a small page.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class JobThreads {
  public:
    // The process's threads for page fetches. Never destroyed: at exit its idle threads are
    // simply waiting.
    static JobThreads& Shared();

    // A thread that has found no job for idleLimit ends.
    explicit JobThreads(std::chrono::milliseconds idleLimit);
    // Waits for the jobs that are running and for every thread to end.
    ~JobThreads();
    JobThreads(const JobThreads&) = delete;
    JobThreads& operator=(const JobThreads&) = delete;

    // Runs job on an idle thread, or on a new one when none is idle. False when no thread
    // could be started (the job is dropped).
    bool Run(std::function<void()> job);
    // Threads alive now, idle or busy, and those of them waiting for a job.
    int ThreadCount() const;
    int IdleCount() const;

  private:
    void Serve();

    const std::chrono::milliseconds m_idleLimit;
    mutable std::mutex m_mutex;
    std::condition_variable m_jobQueued;
    std::condition_variable m_threadEnded;
    std::deque<std::function<void()>> m_jobs;  // the rest under m_mutex too
    int m_threads = 0;
    int m_idle = 0;
    bool m_ending = false;
};
