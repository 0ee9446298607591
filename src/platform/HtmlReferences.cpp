/*
 * Decodes the one HTML character reference that a text starts with and appends the result to out
 * as UTF-8. DecodeCharacterReference looks at the byte after the '&' and passes the text to the
 * numeric or the named decoder, or appends a bare '&'. Each path returns how many bytes of text it
 * used up, at least 1, so a caller that advances by the result moves on. The first byte is taken
 * to be '&' without a check.
 */
#include "platform/HtmlReferences.h"

#include <algorithm>
#include <array>

#include "platform/AsciiText.h"
#include "platform/HtmlEntityTable.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The code points that numeric references in 0x80..0x9F stand for (windows-1252); 0 keeps the
// number as it is.
constexpr std::array<char32_t, 32> kC1Replacements = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t NumericReferenceValue(char32_t value) {
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return kReplacement;
    // 0x80 becomes U+20AC, while 0x81 has a 0 in the table and stays U+0081.
    if (value >= 0x80 && value <= 0x9F && kC1Replacements[value - 0x80] != 0)
        return kC1Replacements[value - 0x80];
    return value;
}

std::size_t DecodeNumeric(std::string_view text, std::string& out) {
    std::size_t pos = 2;  // after "&#"
    const bool hex = pos < text.size() && (text[pos] == 'x' || text[pos] == 'X');
    if (hex)
        ++pos;
    const std::size_t digits = pos;
    char32_t value = 0;
    for (; pos < text.size(); ++pos) {
        const int digit = hex ? HexValue(text[pos])
                              : (text[pos] >= '0' && text[pos] <= '9' ? text[pos] - '0' : -1);
        if (digit < 0)
            break;
        // The cap, one past the last code point, keeps a long run of digits from wrapping round to
        // a valid value: the next step is at most 0x110000 * 16 + 15, which fits, and
        // NumericReferenceValue turns the capped value into U+FFFD.
        value =
            std::min<char32_t>(value * (hex ? 16 : 10) + static_cast<char32_t>(digit), 0x110000);
    }
    if (pos == digits) {
        out.append(text.substr(0, pos));  // "&#" or "&#x" without digits stays as it is
        return pos;
    }
    // The semicolon is optional: "&#65;" uses 5 bytes and "&#65" 4, both for "A".
    if (pos < text.size() && text[pos] == ';')
        ++pos;
    AppendUtf8(NumericReferenceValue(value), out);
    return pos;
}

// The binary search needs kHtmlEntities sorted by name in byte order.
const HtmlEntity* FindEntity(std::string_view name) {
    const auto it =
        std::lower_bound(kHtmlEntities.begin(), kHtmlEntities.end(), name,
                         [](const HtmlEntity& e, std::string_view n) { return e.name < n; });
    return it != kHtmlEntities.end() && it->name == name ? &*it : nullptr;
}

std::size_t DecodeNamed(std::string_view text, bool inAttribute, std::string& out) {
    std::size_t end = 1;
    while (end < text.size() && end <= kLongestHtmlEntityName && IsAsciiAlnum(text[end]))
        ++end;
    if (end < text.size() && text[end] == ';')
        ++end;
    // The longest name in the table that the text starts with.
    for (std::size_t length = std::min(end, kLongestHtmlEntityName + 1); length > 1; --length) {
        // length counts the '&', the name looked up does not. A final ';' is part of the name.
        const HtmlEntity* entity = FindEntity(text.substr(1, length - 1));
        if (entity == nullptr)
            continue;
        const bool terminated = text[length - 1] == ';';
        // If "not" is the longest match in "&notit;", an attribute keeps "&not" as written because
        // 'i' follows; elsewhere it is decoded and "it;" remains.
        if (!terminated && inAttribute && length < text.size() &&
            (IsAsciiAlnum(text[length]) || text[length] == '=')) {
            out.append(text.substr(0, length));
            return length;
        }
        out.append(entity->text);
        return length;
    }
    out += '&';
    return 1;
}

}  // namespace

// Does not check c for surrogates or values above 0x10FFFF; DecodeNumeric filters them out first.
// U+20AC gives E2 82 AC.
void AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::size_t DecodeCharacterReference(std::string_view text, bool inAttribute, std::string& out) {
    if (text.size() > 1 && text[1] == '#')
        return DecodeNumeric(text, out);
    if (text.size() > 1 && IsAsciiAlnum(text[1]))
        return DecodeNamed(text, inAttribute, out);
    out += '&';
    return 1;
}
