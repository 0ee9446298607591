// Where one idle thread waits for the next thing to do, which another thread hands it: a job,
// or the end. The thread waits on this place alone, so a hand-over wakes exactly that thread,
// and neither side waits for a lock that the other idle threads share.
//
// The place lives on its thread's stack. A hand-over holds the place's lock until it is done
// with the place, so the thread cannot leave (and the place go) under it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

template <typename Job>
class HandoffPlace {
  public:
    void Hand(Job job) {
        const std::lock_guard lock(m_mutex);
        m_job = std::move(job);
        m_handed.notify_one();
    }

    void HandEnd() {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
        m_handed.notify_one();
    }

    // False when nothing was handed within limit.
    bool WaitFor(std::chrono::milliseconds limit) {
        std::unique_lock lock(m_mutex);
        return m_handed.wait_for(lock, limit, [this] { return Handed(); });
    }

    void Wait() {
        std::unique_lock lock(m_mutex);
        m_handed.wait(lock, [this] { return Handed(); });
    }

    // What was handed and not yet taken: the job, or nothing for the end (or when nothing
    // was handed yet).
    std::optional<Job> Take() {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_job, std::nullopt);
    }

  private:
    bool Handed() const { return m_job.has_value() || m_ending; }

    std::mutex m_mutex;
    std::condition_variable m_handed;
    std::optional<Job> m_job;  // under m_mutex
    bool m_ending = false;     // under m_mutex
};
