// The two notices the download engine sends to the list view, as Qt event types.
#pragma once

#include <QEvent>

inline constexpr QEvent::Type kSlotChangedEvent = static_cast<QEvent::Type>(QEvent::User + 30);
inline constexpr QEvent::Type kProjectDoneEvent = static_cast<QEvent::Type>(QEvent::User + 33);
