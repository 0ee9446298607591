// Merges the slot notices of up to 200 download threads: a slot that changed again before
// its previous notice was delivered is only marked, and one posted event drains every
// marked slot. The window's event queue never holds more than one such event.
#pragma once

#include <array>
#include <atomic>
#include <vector>

#include "run/SlotTable.h"

class SlotNotices {
  public:
    // Marks slot (any thread). True when the caller must post the drain event.
    bool Mark(int slot);
    // The marked slots in slot order, unmarked again (the receiver's thread).
    std::vector<int> Take();

  private:
    std::array<std::atomic<bool>, MAX_SLOTS> m_pending{};
    std::atomic<bool> m_posted{false};
};
