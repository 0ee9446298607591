// The waits of run control. They poll, and while they poll they deliver the control
// thread's queued events (user input excluded), so that a thread which needs the control
// thread meanwhile (a finishing scheduler setting the caption) is never blocked by them.
#pragma once

#include <chrono>
#include <functional>

// Polls until done() is true.
void WaitUntil(const std::function<bool()>& done);
// Waits for a while, delivering events.
void WaitFor(std::chrono::milliseconds duration);

// Counts the commands inside a wait; while one is, ControlBusy() is true.
class BusyScope {
  public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};
