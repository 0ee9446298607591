/*
 * Each pool thread loops in Serve: it runs a job, parks its Place, reports the end and waits there
 * for the next job. Start gives a job to a parked thread or else makes a new one, and JoinAll ends
 * them all. m_mutex guards the state they share.
 */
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
    // On Linux a thread id given to setpriority changes that thread alone. Serve does this once
    // per thread, so the value does not grow with each job.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    ::setpriority(PRIO_PROCESS, tid, ::getpriority(PRIO_PROCESS, tid) + 1);
}

}  // namespace

WorkerPool::WorkerPool() = default;

WorkerPool::~WorkerPool() {
    JoinAll();
}

bool WorkerPool::Start(std::unique_ptr<DownloadWorker> worker, std::function<void()> onEnded) {
    Job job{std::move(worker), std::move(onEnded)};
    std::unique_lock lock(m_mutex);
    if (m_ending)
        return false;
    if (!m_parked.empty()) {
        Place* const place = m_parked.back();
        m_parked.pop_back();
        // Once popped, this place can be reached by no other Start and not by JoinAll, so the
        // hand-off needs no lock.
        lock.unlock();
        place->Hand(std::move(job));
        return true;
    }
    try {
        m_threads.reserve(m_threads.size() + 1);  // so the emplace below throws only in the thread
        m_threads.emplace_back(
            [this, first = std::move(job)]() mutable { Serve(std::move(first)); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void WorkerPool::Serve(Job job) {
    LowerThisThreadsPriority();
    Place place;
    for (;;) {
        job.worker->Run();
        job.worker.reset();
        // Free for the next worker before the scheduler hears that this one ended.
        const bool parked = Park(place);
        if (job.onEnded)
            job.onEnded();
        // Frees what the callback holds before the thread waits. A job handed over meanwhile sits
        // in place, so this cannot erase it.
        job = Job{};
        if (!parked)
            return;
        place.Wait();
        std::optional<Job> next = place.Take();
        if (!next)
            return;
        job = std::move(*next);
    }
}

bool WorkerPool::Park(Place& place) {
    const std::lock_guard lock(m_mutex);
    // Tested under the same lock as the push: otherwise JoinAll could empty the list in between,
    // and this thread would wait for ever.
    if (m_ending)
        return false;
    m_parked.push_back(&place);
    return true;
}

void WorkerPool::JoinAll() {
    std::vector<std::thread> threads;
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
        // The threads are joined outside the lock because a busy one still needs it in Park.
        // m_ending stays set until the last join, so Start refuses meanwhile.
        threads.swap(m_threads);
        for (Place* place : std::exchange(m_parked, {}))
            place->HandEnd();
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
