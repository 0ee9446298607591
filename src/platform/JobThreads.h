// Threads that run one job each and then wait a while for the next, instead of a new thread
// per job: a crawl runs a fetch per page, and creating and ending a thread (its stack mapped,
// then unmapped on every core) costs more than fetching a small page.
//
// A job is handed straight to one idle thread (HandoffPlace), the one parked last: its stack
// and caches are still warm, and the ones parked longest are those that end once no job wants
// them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/HandoffPlace.h"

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
    using Place = HandoffPlace<std::function<void()>>;

    void Serve(std::function<void()> job);
    // Parks the calling thread and waits for its next job; none when the thread is to end.
    std::optional<std::function<void()>> WaitForJob(Place& place);

    const std::chrono::milliseconds m_idleLimit;
    mutable std::mutex m_mutex;
    std::condition_variable m_threadEnded;
    std::vector<Place*> m_parked;  // under m_mutex: idle threads, the one parked last at the end
    int m_threads = 0;             // under m_mutex
    bool m_ending = false;         // under m_mutex
};
