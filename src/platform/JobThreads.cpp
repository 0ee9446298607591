#include "platform/JobThreads.h"

#include <algorithm>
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
    for (Place* place : std::exchange(m_parked, {}))
        place->HandEnd();
    m_threadEnded.wait(lock, [this] { return m_threads == 0; });
}

bool JobThreads::Run(std::function<void()> job) {
    std::unique_lock lock(m_mutex);
    if (!m_parked.empty()) {
        Place* const place = m_parked.back();
        m_parked.pop_back();
        lock.unlock();
        place->Hand(std::move(job));
        return true;
    }
    try {
        std::thread([this, first = std::move(job)]() mutable { Serve(std::move(first)); }).detach();
        ++m_threads;
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

int JobThreads::ThreadCount() const {
    const std::lock_guard lock(m_mutex);
    return m_threads;
}

int JobThreads::IdleCount() const {
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(m_parked.size());
}

void JobThreads::Serve(std::function<void()> job) {
    Place place;
    for (;;) {
        job();
        job = nullptr;  // what the job holds goes before the thread waits again
        std::optional<std::function<void()>> next = WaitForJob(place);
        if (!next)
            break;
        job = std::move(*next);
    }
    const std::lock_guard lock(m_mutex);
    --m_threads;
    m_threadEnded.notify_all();
}

// A thread is parked only while it waits on its place; whoever takes it out of m_parked (under
// m_mutex) hands it a job or the end. So a thread whose wait runs out leaves only while it is
// still parked, and otherwise waits for what is being handed to it.
std::optional<std::function<void()>> JobThreads::WaitForJob(Place& place) {
    {
        const std::lock_guard lock(m_mutex);
        if (m_ending)
            return std::nullopt;
        m_parked.push_back(&place);
    }
    if (!place.WaitFor(m_idleLimit)) {
        {
            const std::lock_guard lock(m_mutex);
            const auto found = std::find(m_parked.begin(), m_parked.end(), &place);
            if (found != m_parked.end()) {
                m_parked.erase(found);
                return std::nullopt;
            }
        }
        place.Wait();
    }
    return place.Take();
}
