/*
 * Queues failures under a mutex and posts an event as a wake-up; the thread that receives it
 * drains the whole queue and calls the callback for each entry in the order queued.
 */
#include "control/StoreFailureNotice.h"

#include <QCoreApplication>

#include <utility>

#include "platform/PostedEvent.h"

StoreFailureNotice::StoreFailureNotice(std::function<void(const StoreFailure&)> onFailure)
    : m_onFailure(std::move(onFailure)) {}

QEvent::Type StoreFailureNotice::EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void StoreFailureNotice::Post(const StoreFailure& failure) {
    if (QCoreApplication::instance() == nullptr)
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_pending.push_back(failure);
    }
    PostEvent(this, new QEvent(EventType()));
}

bool StoreFailureNotice::event(QEvent* event) {
    ReceiveEvent(event);
    if (event->type() != EventType())
        return QObject::event(event);
    std::vector<StoreFailure> pending;
    {
        const std::lock_guard lock(m_mutex);
        // The swap empties the shared list in one step, so callbacks run unlocked and may call
        // Post themselves; an event whose failure was already drained finds nothing.
        pending.swap(m_pending);
    }
    for (const StoreFailure& failure : pending) {
        if (m_onFailure)
            m_onFailure(failure);
    }
    return true;
}
