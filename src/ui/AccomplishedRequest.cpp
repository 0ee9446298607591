#include "ui/AccomplishedRequest.h"

#include <stop_token>

void AccomplishedRequest::Answer() {
    {
        const std::lock_guard lock(m_mutex);
        m_answer = true;
    }
    m_answered.notify_all();
}

bool AccomplishedRequest::Cancelled() const {
    const std::lock_guard lock(m_mutex);
    return m_cancelled;
}

bool AccomplishedRequest::Wait(std::stop_token stop) {
    // Registered before the lock is taken: a stop requested already runs it at once, here.
    const std::stop_callback onStop(stop, [this] {
        {
            const std::lock_guard lock(m_mutex);
            m_cancelled = !m_answer;
        }
        m_answered.notify_all();
    });
    std::unique_lock lock(m_mutex);
    m_answered.wait(lock, [this] { return m_answer || m_cancelled; });
    return m_answer;
}
