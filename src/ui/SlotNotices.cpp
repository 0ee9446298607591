#include "ui/SlotNotices.h"

bool SlotNotices::Mark(int slot) {
    if (slot < 0 || slot >= MAX_SLOTS)
        return false;
    m_pending[static_cast<std::size_t>(slot)].store(true);
    return !m_posted.exchange(true);
}

std::vector<int> SlotNotices::Take() {
    // Cleared first: a slot marked from now on posts a new event, so no notice is lost.
    m_posted.store(false);
    std::vector<int> slots;
    for (int s = 0; s < MAX_SLOTS; ++s) {
        if (m_pending[static_cast<std::size_t>(s)].exchange(false))
            slots.push_back(s);
    }
    return slots;
}
