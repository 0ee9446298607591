/*
 * Waits by polling a condition every 5 ms with event delivery in between, and counts open
 * BusyScope objects for ControlBusy().
 */
#include "control/RunWaits.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <thread>

#include "control/RunControl.h"

namespace {

constexpr auto kPollPeriod = std::chrono::milliseconds(5);

// A counter, not a flag, so that nested scopes stay busy until the last one ends.
std::atomic<int> g_busy{0};

void DeliverEvents() {
    QCoreApplication* app = QCoreApplication::instance();
    // On another thread than the application's, or without an application, the wait just sleeps.
    if (app != nullptr && QThread::currentThread() == app->thread()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

}  // namespace

void WaitUntil(const std::function<bool()>& done) {
    while (!done()) {
        DeliverEvents();
        std::this_thread::sleep_for(kPollPeriod);
    }
}

void WaitFor(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    WaitUntil([&] { return std::chrono::steady_clock::now() >= end; });
}

BusyScope::BusyScope() {
    ++g_busy;
}

BusyScope::~BusyScope() {
    --g_busy;
}

bool ControlBusy() {
    return g_busy.load() > 0;
}
