#include "platform/JobThreads.h"

#include <system_error>
#include <thread>
#include <utility>

namespace {

constexpr std::chrono::seconds kSharedIdleLimit{10};

}  // namespace

JobThreads& JobThreads::Shared() {
    static JobThreads* const threads = new JobThreads(kSharedIdleLimit);
    return *threads;
}

JobThreads::JobThreads(std::chrono::milliseconds idleLimit) : m_idleLimit(idleLimit) {}

JobThreads::~JobThreads() {
    std::unique_lock lock(m_mutex);
    m_ending = true;
    m_jobQueued.notify_all();
    m_threadEnded.wait(lock, [this] { return m_threads == 0; });
}

bool JobThreads::Run(std::function<void()> job) {
    std::unique_lock lock(m_mutex);
    m_jobs.push_back(std::move(job));
    // Every queued job has an idle thread of its own, so none waits for a busy one.
    if (static_cast<int>(m_jobs.size()) <= m_idle) {
        m_jobQueued.notify_one();
        return true;
    }
    try {
        std::thread([this] { Serve(); }).detach();
        ++m_threads;
        return true;
    } catch (const std::system_error&) {
        m_jobs.pop_back();
        return false;
    }
}

int JobThreads::ThreadCount() const {
    const std::lock_guard lock(m_mutex);
    return m_threads;
}

int JobThreads::IdleCount() const {
    const std::lock_guard lock(m_mutex);
    return m_idle;
}

void JobThreads::Serve() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_jobs.empty()) {
            ++m_idle;
            const bool queued = m_jobQueued.wait_for(
                lock, m_idleLimit, [this] { return !m_jobs.empty() || m_ending; });
            --m_idle;
            if (!queued || m_jobs.empty())
                break;
        }
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job();
        job = nullptr;  // what the job holds goes before the thread waits again
        lock.lock();
    }
    --m_threads;
    m_threadEnded.notify_all();
}
