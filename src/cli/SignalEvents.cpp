/*
 * Carries a signal out of its handler into the Qt event loop: the handler writes the number as one
 * byte, the notifier wakes the loop, and Deliver reads the bytes and calls the callback once for
 * each. The pipe is file-wide because a signal handler gets no object pointer.
 */
#include "cli/SignalEvents.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace {

std::array<int, 2> g_pipe = {-1, -1};

extern "C" void WriteSignal(int number) {
    // The interrupted code may be about to test errno, which write can change.
    const int saved = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
    errno = saved;
}

void Install(int number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(number, &action, nullptr);
}

}  // namespace

SignalEvents::SignalEvents(std::function<void(int)> onSignal) : m_onSignal(std::move(onSignal)) {
    if (pipe2(g_pipe.data(), O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &SignalEvents::Deliver);
    Install(SIGINT, WriteSignal);
    Install(SIGTERM, WriteSignal);
}

SignalEvents::~SignalEvents() {
    Install(SIGINT, SIG_DFL);
    Install(SIGTERM, SIG_DFL);
    m_notifier.reset();
    for (int& fd : g_pipe) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}

void SignalEvents::Deliver() {
    char byte = 0;
    // The pipe is non-blocking, so read fails once it is empty and the loop ends.
    while (read(g_pipe[0], &byte, 1) == 1) {
        if (m_onSignal)
            m_onSignal(byte);
    }
}
