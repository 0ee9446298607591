// The scheduler's wait for the user to close "Accomplished!": the scheduler thread waits,
// the window's thread answers when the box is closed, and a stop cancels the wait.
#pragma once

#include <condition_variable>
#include <mutex>
#include <stop_token>

class AccomplishedRequest {
  public:
    // The box was closed (window thread).
    void Answer();
    // True when the wait was cancelled by a stop, so the box need not (or no longer) show.
    bool Cancelled() const;
    // Waits until answered (true) or until stop is requested (false, and cancelled).
    bool Wait(std::stop_token stop);

  private:
    mutable std::mutex m_mutex;
    std::condition_variable m_answered;
    bool m_answer = false;
    bool m_cancelled = false;
};
