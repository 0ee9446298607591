#include "platform/HtmlInput.h"

#include <array>
#include <cstdint>

#include "platform/ByteScan.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Bytes that may start a code point to replace: the controls, and the lead bytes of
// U+0080..U+009F (C2), U+FDD0..U+FDEF and U+FFFE/U+FFFF (EF) and the noncharacters of the
// other planes (F0..F4).
constexpr std::array<bool, 256> MakeSuspects() {
    std::array<bool, 256> suspects{};
    for (int c = 0x01; c <= 0x1F; ++c)
        suspects[c] = c != '\t' && c != '\n' && c != '\f' && c != '\r';
    suspects[0x7F] = true;
    suspects[0xC2] = true;
    suspects[0xEF] = true;
    for (int c = 0xF0; c <= 0xF4; ++c)
        suspects[c] = true;
    return suspects;
}

constexpr std::array<bool, 256> kSuspects = MakeSuspects();

// The length of the code point to replace at p, 0 when it stays.
std::size_t ReplacedLength(const unsigned char* p, const unsigned char* end) {
    const unsigned char lead = p[0];
    if (lead < 0x80)
        return 1;
    const std::size_t left = static_cast<std::size_t>(end - p);
    if (lead == 0xC2)
        return left >= 2 && p[1] <= 0x9F ? 2 : 0;
    if (lead == 0xEF) {
        if (left < 3)
            return 0;
        const bool fdd0 = p[1] == 0xB7 && p[2] >= 0x90 && p[2] <= 0xAF;
        const bool fffe = p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF);
        return fdd0 || fffe ? 3 : 0;
    }
    if (left < 4)
        return 0;
    return (p[1] & 0x0F) == 0x0F && p[2] == 0xBF && (p[3] == 0xBE || p[3] == 0xBF) ? 4 : 0;
}

}  // namespace

std::string_view HtmlInputText(std::string_view utf8, std::string& storage) {
    const auto* begin = reinterpret_cast<const unsigned char*>(utf8.data());
    const unsigned char* const end = begin + utf8.size();
    const unsigned char* copied = begin;  // bytes before this one are in storage
    bool replaced = false;
    for (const unsigned char* p = begin; p < end;) {
        // Printable ASCII and blanks, the bulk of a page, never need a look of their own.
        p = begin + byte_scan::FindControlOrNonAscii(utf8, static_cast<std::size_t>(p - begin));
        if (p == end)
            break;
        if (!kSuspects[*p]) {
            ++p;
            continue;
        }
        const std::size_t length = ReplacedLength(p, end);
        if (length == 0) {
            ++p;
            continue;
        }
        if (!replaced) {
            storage.clear();
            storage.reserve(utf8.size() + 16);
            replaced = true;
        }
        storage.append(reinterpret_cast<const char*>(copied), static_cast<std::size_t>(p - copied));
        storage.append(kReplacement);
        p += length;
        copied = p;
    }
    if (!replaced)
        return utf8;
    storage.append(reinterpret_cast<const char*>(copied), static_cast<std::size_t>(end - copied));
    return storage;
}
