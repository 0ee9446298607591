/*
 * Turns a file's origin into text and back, and compares two origins to decide whether a partial
 * file may be continued.
 */
#include "download/FileOrigin.h"

#include <array>
#include <charconv>

std::string FileOrigin::Encode() const {
    // Total 500 with validator "abc" gives "500\nabc"; an unknown total leaves the first line
    // empty, unlike a known 0.
    std::string text = (total ? std::to_string(*total) : std::string()) + "\n" + validator;
    if (!source.empty())
        text += "\n" + source;
    return text;
}

std::optional<FileOrigin> FileOrigin::Decode(std::string_view text) {
    const std::size_t newline = text.find('\n');
    if (newline == std::string_view::npos)
        return std::nullopt;
    FileOrigin origin;
    const std::string_view rest = text.substr(newline + 1);
    const std::size_t second = rest.find('\n');  // no validator holds a line break
    // Without a second line break the count is npos, so substr takes everything left.
    origin.validator = std::string(rest.substr(0, second));
    if (second != std::string_view::npos)
        origin.source = std::string(rest.substr(second + 1));
    const std::string_view number = text.substr(0, newline);
    if (number.empty())
        return origin;
    std::uint64_t total = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), total);
    // The whole first line must parse: "12x" or a number beyond 64 bits rejects the text.
    if (error != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    origin.total = total;
    return origin;
}

// FNV-1a, 64 bits, in hexadecimal.
std::string SourceKey(std::string_view url) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : url) {
        // Without the cast, bytes above 127 would sign-extend where char is signed and change the
        // key.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    std::array<char, 16> digits{};
    // Filling from the last digit back keeps leading zeros, so a key has 16 characters.
    for (std::size_t i = digits.size(); i-- > 0; hash >>= 4)
        digits[i] = "0123456789abcdef"[hash & 0xF];
    return std::string(digits.data(), digits.size());
}

bool MayContinue(const std::optional<FileOrigin>& remembered, const FileOrigin& current) {
    return !remembered || *remembered == current;
}
