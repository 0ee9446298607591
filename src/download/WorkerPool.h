// Owns the download workers' threads, so that no worker outlives its scheduler: finished
// threads are joined on the scheduler's ticks, the rest when the scheduler ends.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class DownloadWorker;

class WorkerPool {
  public:
    WorkerPool() = default;
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs the worker on its own thread at below-normal priority; onEnded runs on that thread
    // once the worker has published its outcome. False (and nothing ran) when no thread
    // can be started.
    bool Start(std::unique_ptr<DownloadWorker> worker, std::function<void()> onEnded);
    // Joins the threads whose workers have ended; never waits for a running one.
    void JoinFinished();
    // Waits for every worker to end and joins its thread.
    void JoinAll();
    int Count() const;

  private:
    struct Entry {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
};
