// Hands the store failure of a run from the engine thread that met it to the control thread.
// The failure goes through the notice's own lock; the posted event carries nothing but "look",
// so the handover is ordered by that lock and not only by Qt's event queue.
#pragma once

#include <QEvent>
#include <QObject>

#include <functional>
#include <mutex>
#include <vector>

#include "store/StoreFailure.h"

class StoreFailureNotice final : public QObject {
  public:
    // onFailure runs on the thread the notice lives on (the one that makes it), once per Post.
    explicit StoreFailureNotice(std::function<void(const StoreFailure&)> onFailure);

    // From any thread; never blocks for long. Nothing happens without a QCoreApplication.
    void Post(const StoreFailure& failure);

  protected:
    bool event(QEvent* event) override;

  private:
    static QEvent::Type EventType();

    const std::function<void(const StoreFailure&)> m_onFailure;
    std::mutex m_mutex;
    std::vector<StoreFailure> m_pending;  // under m_mutex
};
