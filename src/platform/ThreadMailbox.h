// Calls handed to the thread a mailbox lives on, from any thread. The calls wait in the
// mailbox under its own lock, and the posted event only says "look": what a call captures is
// ordered by that lock, not by Qt's event queue alone (whose locks the thread sanitizer cannot
// see). Calls still waiting when the mailbox goes are dropped with it.
#pragma once

#include <QEvent>
#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

class ThreadMailbox final : public QObject {
  public:
    ThreadMailbox() = default;

    // From any thread; never blocks for long. Nothing runs without a QCoreApplication.
    void Post(std::function<void()> call);

  protected:
    bool event(QEvent* event) override;

  private:
    static QEvent::Type EventType();

    std::mutex m_mutex;
    std::deque<std::function<void()>> m_calls;  // under m_mutex
};
