// A set of URLs kept compactly: the texts lie back to back in blocks of 64 KiB, and an
// open-addressing table of 16-byte slots points at them. An entry costs its bytes plus about
// 24 bytes, where a std::unordered_set<std::string> costs some 130 bytes for a URL of 45
// (a node, a string of its own, a bucket): the run's known URLs grow with every row of a
// site's tables. An erased entry's bytes stay in their block until Clear. Not thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class UrlSet {
  public:
    bool Contains(std::string_view url) const;
    // False when the URL was in the set already.
    bool Insert(std::string_view url);
    // False when the URL was not in the set.
    bool Erase(std::string_view url);
    void Clear();
    std::size_t Size() const { return m_size; }

  private:
    struct Slot {
        const char* text = nullptr;  // null: empty
        std::uint32_t length = 0;
        std::uint32_t hash = 0;
    };

    // The slot that holds url, or the empty one where it would go.
    std::size_t Find(std::string_view url, std::uint32_t hash) const;
    const char* Store(std::string_view url);
    void Grow();

    std::vector<Slot> m_slots;  // a power of two of them, at most three quarters used
    std::size_t m_size = 0;
    std::vector<std::unique_ptr<char[]>> m_blocks;     // of 64 KiB each, the last one being filled
    std::size_t m_blockFree = 0;                       // bytes left at the end of the last block
    std::vector<std::unique_ptr<char[]>> m_longTexts;  // URLs longer than a block, one each
};
