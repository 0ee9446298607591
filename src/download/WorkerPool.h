// Runs the download workers on a pool of threads, so that no worker outlives its scheduler
// and a download does not pay for a thread of its own: a thread whose worker ended takes the
// next one, and new threads are made only while every thread is busy. The threads end when
// the scheduler ends.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/HandoffPlace.h"

class DownloadWorker;

class WorkerPool {
  public:
    WorkerPool();
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs the worker on a thread of the pool, at below-normal priority; onEnded runs on that
    // thread once the worker has published its outcome. False (and nothing runs) when no
    // thread is free and no new one can be started.
    bool Start(std::unique_ptr<DownloadWorker> worker, std::function<void()> onEnded);
    // Waits for every worker to end and joins every thread; Start may be called again after.
    void JoinAll();
    // Threads of the pool, busy or waiting for a worker.
    int Count() const;

  private:
    struct Job {
        std::unique_ptr<DownloadWorker> worker;
        std::function<void()> onEnded;
    };
    using Place = HandoffPlace<Job>;

    void Serve(Job job);
    // Parks the calling thread, free for the next worker; false when the pool ends instead.
    bool Park(Place& place);

    mutable std::mutex m_mutex;
    std::vector<std::thread> m_threads;  // under m_mutex
    std::vector<Place*> m_parked;  // under m_mutex: free threads, the one freed last at the end
    bool m_ending = false;         // under m_mutex: the threads end once their jobs are done
};
