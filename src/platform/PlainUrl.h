// The plain form of http and https URLs: the form the URL module writes for the common case,
// and the only one that the fast paths of resolving and cracking read by string work alone.
// A plain URL has a lower-case host of letters, digits, '-' and '.' (or a dotted IPv4 address
// in canonical form), an optional port written as the URL module writes it, and a path,
// query and fragment of bytes and escapes that every URL parser keeps as they are ("%3D" and
// "%C3%A9", but not "%41", which becomes "A", nor "%3d"). Anything else is left to the full
// parser. Internal to the platform layer.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace plain_url {

constexpr bool IsAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Bytes that a path keeps as they are, in every URL parser: no blanks, backslashes, '%', '#',
// '?' or bytes beyond ASCII (SplitPlain reads the escapes that start with '%' on its own).
inline constexpr std::array<bool, 256> kPlainPathBytes = [] {
    std::array<bool, 256> plain{};
    for (int c = 0; c < 256; ++c)
        plain[c] = IsAsciiAlnum(static_cast<char>(c));
    for (const char c : std::string_view("-._~/!$&()*+,;=:@"))
        plain[static_cast<unsigned char>(c)] = true;
    return plain;
}();

constexpr bool IsPlainPathByte(char c) {
    return kPlainPathBytes[static_cast<unsigned char>(c)];
}

// The same for a query or a fragment, where '?' is kept too.
inline constexpr std::array<bool, 256> kPlainQueryBytes = [] {
    std::array<bool, 256> plain = kPlainPathBytes;
    plain['?'] = true;
    return plain;
}();

constexpr bool IsPlainQueryByte(char c) {
    return kPlainQueryBytes[static_cast<unsigned char>(c)];
}

// The start of a plain http or https URL: "http://host" or "http://host:port".
struct PlainOrigin {
    std::string_view text;    // the origin as written, "http://host:8080"
    std::string_view scheme;  // "http" or "https"
    std::string_view host;
    int port = 0;  // the port written, or the scheme's default port when none is
};

// The plain origin that text starts with: http or https, a plain host and, when a port is
// written, decimal digits without a leading zero, at most 65535 and not the scheme's default
// port (the URL module leaves that one out). The origin must end text or be followed by '/',
// '?' or '#'. nullopt for any other text.
std::optional<PlainOrigin> SplitPlainOrigin(std::string_view text);

// Splits what follows an origin (or a relative reference) into path, "?query" and
// "#fragment"; false when any part holds a byte or an escape that is not plain.
bool SplitPlain(std::string_view text, std::string_view& path, std::string_view& query,
                std::string_view& fragment);

// True for a path that the URL module writes as it is: it starts with a single '/' (the
// parser folds a leading "//" into one) and has no "." or ".." segment.
bool IsPlainPath(std::string_view path);

// A whole plain URL in its parts: a plain origin, then a plain path, an optional "?query" and an
// optional "#fragment", all of plain bytes.
struct PlainUrl {
    PlainOrigin origin;
    std::string_view path;      // "/dir/page.htm"
    std::string_view query;     // "?query", "?" or ""
    std::string_view fragment;  // "#fragment", "#" or ""
};
std::optional<PlainUrl> SplitPlainUrl(std::string_view text);

}  // namespace plain_url
