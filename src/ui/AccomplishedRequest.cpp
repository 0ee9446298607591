#include "ui/AccomplishedRequest.h"

#include <chrono>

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

bool AccomplishedRequest::Wait(const std::atomic<int>& stop) {
    using namespace std::chrono_literals;
    std::unique_lock lock(m_mutex);
    while (!m_answer) {
        if (stop.load() != 0) {
            m_cancelled = true;
            return false;
        }
        m_answered.wait_for(lock, 20ms);
    }
    return true;
}
