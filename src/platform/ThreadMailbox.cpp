/*
 * Post queues a call under the mutex before it posts the event, so the event finds the call there;
 * event() takes the whole queue and runs it in order.
 */
#include "platform/ThreadMailbox.h"

#include <QCoreApplication>

#include <utility>

#include "platform/PostedEvent.h"

QEvent::Type ThreadMailbox::EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void ThreadMailbox::Post(std::function<void()> call) {
    if (QCoreApplication::instance() == nullptr)
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    PostEvent(this, new QEvent(EventType()));
}

bool ThreadMailbox::event(QEvent* event) {
    ReceiveEvent(event);
    if (event->type() != EventType())
        return QObject::event(event);
    std::deque<std::function<void()>> calls;
    {
        // Swapping lets the calls run without the lock, so one may Post again. A later event may
        // find the queue empty and does nothing.
        const std::lock_guard lock(m_mutex);
        calls.swap(m_calls);
    }
    for (const std::function<void()>& call : calls)
        call();
    return true;
}
