/*
 * Keeps a set of URLs in an open-addressing table whose slots point into text storage owned by the
 * set. Look-up, insertion and removal share Find, which probes linearly from the hash's home slot
 * and needs a table with at least one empty slot. Insert keeps that true by growing first, and
 * Erase by closing the gap it makes, so no deleted-entry markers are needed.
 */
#include "run/UrlSet.h"

#include <cstring>
#include <functional>

namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;
constexpr std::size_t kFirstSlots = 1024;

std::uint32_t HashOf(std::string_view url) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(url));
}

}  // namespace

// The table size is a power of two, so the mask replaces a modulo and wraps the probe: with 1024
// slots, 1023 is followed by 0. Comparing hash and length first spares most byte comparisons.
std::size_t UrlSet::Find(std::string_view url, std::uint32_t hash) const {
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = m_slots[at];
        if (slot.text == nullptr || (slot.hash == hash && slot.length == url.size() &&
                                     std::memcmp(slot.text, url.data(), url.size()) == 0))
            return at;
    }
}

bool UrlSet::Contains(std::string_view url) const {
    if (m_slots.empty())
        return false;
    return m_slots[Find(url, HashOf(url))].text != nullptr;
}

bool UrlSet::Insert(std::string_view url) {
    // With 1024 slots the 769th entry triggers growth, as 769 * 4 = 3076 exceeds 3072; an empty
    // table grows at once.
    if ((m_size + 1) * 4 > m_slots.size() * 3)
        Grow();
    const std::uint32_t hash = HashOf(url);
    Slot& slot = m_slots[Find(url, hash)];
    if (slot.text != nullptr)
        return false;
    slot = Slot{Store(url), static_cast<std::uint32_t>(url.size()), hash};
    ++m_size;
    return true;
}

bool UrlSet::Erase(std::string_view url) {
    if (m_slots.empty())
        return false;
    const std::size_t mask = m_slots.size() - 1;
    std::size_t hole = Find(url, HashOf(url));
    if (m_slots[hole].text == nullptr)
        return false;
    m_slots[hole] = Slot{};
    --m_size;
    // The entries after the hole that could not have their own slot move back into it, so
    // that a look-up never stops at the hole before reaching them.
    for (std::size_t at = (hole + 1) & mask; m_slots[at].text != nullptr; at = (at + 1) & mask) {
        const std::size_t home = m_slots[at].hash & mask;
        // True when the entry's home lies cyclically in (hole, at], so its probe never crosses the
        // hole. With hole 1022 and at 1, home 1023 stays and home 1020 moves.
        const bool homeAfterHole =
            hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
        if (homeAfterHole)
            continue;
        m_slots[hole] = m_slots[at];
        m_slots[at] = Slot{};
        hole = at;
    }
    return true;
}

void UrlSet::Clear() {
    *this = UrlSet();  // the memory goes too
}

const char* UrlSet::Store(std::string_view url) {
    if (url.empty())
        return "";  // any text but null: none of its bytes is read
    char* text = nullptr;
    if (url.size() > kBlockBytes) {
        m_longTexts.push_back(std::make_unique_for_overwrite<char[]>(url.size()));
        text = m_longTexts.back().get();
    } else {
        // A text never spans two blocks: when it doesn't fit, the rest of the current block is
        // left unused.
        if (url.size() > m_blockFree) {
            m_blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
            m_blockFree = kBlockBytes;
        }
        text = m_blocks.back().get() + (kBlockBytes - m_blockFree);
        m_blockFree -= url.size();
    }
    std::memcpy(text, url.data(), url.size());
    return text;
}

void UrlSet::Grow() {
    std::vector<Slot> old(m_slots.empty() ? kFirstSlots : m_slots.size() * 2);
    old.swap(m_slots);
    const std::size_t mask = m_slots.size() - 1;
    // Only slots move, placed by their stored hash; the texts keep their addresses. Entries are
    // distinct, so the first empty slot will do.
    for (const Slot& slot : old) {
        if (slot.text == nullptr)
            continue;
        std::size_t at = slot.hash & mask;
        while (m_slots[at].text != nullptr)
            at = (at + 1) & mask;
        m_slots[at] = slot;
    }
}
