// The two notices the download engine sends to the list view, as Qt event types numbered
// like the messages they stand for.
#pragma once

#include <QEvent>

#include "download/EngineEvents.h"

inline const QEvent::Type kSlotChangedEvent = static_cast<QEvent::Type>(WM_SLOTCHANGED);
inline const QEvent::Type kProjectDoneEvent = static_cast<QEvent::Type>(WM_PROJECTDONE);
