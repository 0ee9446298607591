// The stop of one run: a flag that only goes up. Every thread of the run reads it often, so
// it is a plain atomic the page walk can watch directly; a thread that waits for something
// else meanwhile registers a std::stop_callback on Token() instead of polling the flag.
#pragma once

#include <atomic>
#include <stop_token>

class RunStop {
  public:
    // echo: a flag raised with this one (the front-ends' view of the stop), or null.
    explicit RunStop(std::atomic<int>* echo = nullptr) : m_echo(echo) {}
    RunStop(const RunStop&) = delete;
    RunStop& operator=(const RunStop&) = delete;

    void Request() {
        m_flag.store(1);
        if (m_echo != nullptr)
            m_echo->store(1);
        m_source.request_stop();  // runs the registered callbacks, once
    }
    bool Requested() const { return m_flag.load() != 0; }
    // The flag itself, for code that takes a stop flag (0 runs, nonzero stops).
    const std::atomic<int>& Flag() const { return m_flag; }
    // Stopped once Request() has run.
    std::stop_token Token() const { return m_source.get_token(); }

  private:
    std::atomic<int> m_flag{0};
    std::atomic<int>* m_echo;
    std::stop_source m_source;
};
