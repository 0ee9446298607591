#include "download/WorkerPool.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <system_error>
#include <utility>

#include "download/DownloadWorker.h"

namespace {

// Workers yield to the user interface and the scheduler.
void LowerThisThreadsPriority() {
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    ::setpriority(PRIO_PROCESS, tid, ::getpriority(PRIO_PROCESS, tid) + 1);
}

}  // namespace

WorkerPool::WorkerPool() = default;

WorkerPool::~WorkerPool() {
    JoinAll();
}

bool WorkerPool::Start(std::unique_ptr<DownloadWorker> worker, std::function<void()> onEnded) {
    const std::lock_guard lock(m_mutex);
    if (m_ending)
        return false;
    m_jobs.push_back(Job{std::move(worker), std::move(onEnded)});
    // Every queued job has a waiting thread of its own: that one takes it.
    if (m_waiting >= m_jobs.size()) {
        m_jobQueued.notify_one();
        return true;
    }
    try {
        m_threads.reserve(m_threads.size() + 1);  // so the emplace below throws only in the thread
        m_threads.emplace_back([this] { Serve(); });
    } catch (const std::system_error&) {
        m_jobs.pop_back();
        return false;
    }
    return true;
}

void WorkerPool::Serve() {
    LowerThisThreadsPriority();
    std::unique_lock lock(m_mutex);
    ++m_waiting;
    for (;;) {
        while (m_jobs.empty()) {
            if (m_ending) {
                --m_waiting;
                return;
            }
            m_jobQueued.wait(lock);
        }
        --m_waiting;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job.worker->Run();
        job.worker.reset();
        // Free for the next worker before the scheduler hears that this one ended.
        lock.lock();
        ++m_waiting;
        lock.unlock();
        if (job.onEnded)
            job.onEnded();
        lock.lock();
    }
}

void WorkerPool::JoinAll() {
    std::vector<std::thread> threads;
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
        threads.swap(m_threads);
        m_jobQueued.notify_all();
    }
    for (std::thread& thread : threads)
        thread.join();
    const std::lock_guard lock(m_mutex);
    m_ending = false;
}

int WorkerPool::Count() const {
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(m_threads.size());
}
