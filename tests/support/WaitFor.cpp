/*
 * Both waits test the condition before the clock, so one that already holds succeeds even with a
 * zero limit.
 */
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QTimer>

#include <thread>

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool WaitHandlingEvents(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    QTimer tick;  // the event loop wakes at least this often
    tick.start(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Blocks until an event arrives; the 5 ms timer supplies one, so the condition and the
        // deadline are looked at again even on an idle thread.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
