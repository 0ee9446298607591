// SIGINT and SIGTERM turned into an event on the main thread (a self-pipe watched by a
// QSocketNotifier), so that the handler may pause the project like the Pause command.
#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

class SignalEvents : public QObject {
    Q_OBJECT
  public:
    // Installs the handlers; onSignal runs on the main thread with the signal number.
    explicit SignalEvents(std::function<void(int)> onSignal);
    ~SignalEvents() override;

  private:
    void Deliver();

    std::function<void(int)> m_onSignal;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
