// The event that asks the scheduler's thread for an immediate tick.
#pragma once

#include <QEvent>
#include <QObject>

#include <functional>
#include <utility>

#include "platform/PostedEvent.h"

// Turns a posted event into a call of onRequest: Qt delivers it on the thread this object lives
// in, and other event types go on to QObject.
class TickRequestTarget final : public QObject {
  public:
    explicit TickRequestTarget(std::function<void()> onRequest)
        : m_onRequest(std::move(onRequest)) {}

    static QEvent::Type EventType() {
        // Registered once and kept, because each registration returns a new number that would not
        // match events posted earlier.
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

  protected:
    bool event(QEvent* event) override {
        ReceiveEvent(event);
        if (event->type() != EventType())
            return QObject::event(event);
        m_onRequest();
        return true;
    }

  private:
    std::function<void()> m_onRequest;
};
