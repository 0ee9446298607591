#include "platform/PlainUrl.h"

#include "platform/ByteScan.h"

namespace plain_url {

namespace {

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr bool IsLabelByte(char c) {
    return (c >= 'a' && c <= 'z') || IsDigit(c) || c == '-';
}

// A dotted IPv4 address as parsers write it back: four decimal parts of 0 to 255, no leading
// zeros.
bool IsCanonicalIpv4(std::string_view host) {
    int parts = 0;
    while (true) {
        const std::size_t dot = host.find('.');
        const std::string_view part = host.substr(0, dot);
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part.front() == '0'))
            return false;
        int value = 0;
        for (const char c : part) {
            if (!IsDigit(c))
                return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255 || ++parts > 4)
            return false;
        if (dot == std::string_view::npos)
            return parts == 4;
        host.remove_prefix(dot + 1);
    }
}

// A host name that no parser rewrites: labels of lower-case letters, digits and inner
// hyphens, none empty, none longer than 63 bytes, none with "--" in its third and fourth place
// (an IDNA label like "xn--"), and the first label starting with a letter, so that nothing is
// read as a numeric address. A host starting with a digit must be a canonical IPv4 address.
bool IsPlainHost(std::string_view host) {
    if (host.empty() || host.size() > 253)
        return false;
    if (IsDigit(host.front()))
        return IsCanonicalIpv4(host);
    while (true) {
        const std::size_t dot = host.find('.');
        const std::string_view label = host.substr(0, dot);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-' ||
            (label.size() >= 4 && label.substr(2, 2) == "--")) {
            return false;
        }
        for (const char c : label) {
            if (!IsLabelByte(c))
                return false;
        }
        if (dot == std::string_view::npos)
            return true;
        host.remove_prefix(dot + 1);
    }
}

// The port digits after the ':' of an origin as the URL module writes them; -1 otherwise.
int CanonicalPort(std::string_view digits) {
    if (digits.empty() || digits.size() > 5 || (digits.size() > 1 && digits.front() == '0'))
        return -1;
    int port = 0;
    for (const char c : digits) {
        if (!IsDigit(c))
            return -1;
        port = port * 10 + (c - '0');
    }
    return port <= 65535 ? port : -1;
}

// True when the path, which starts with '/', has a "." or ".." segment: every segment
// follows a '/', so only the places where "/." occurs need a look.
bool HasDotSegment(std::string_view path) {
    for (std::size_t at = path.find("/."); at != std::string_view::npos;
         at = path.find("/.", at + 2)) {
        std::size_t end = at + 2;
        if (end < path.size() && path[end] == '.')
            ++end;
        if (end == path.size() || path[end] == '/')
            return true;
    }
    return false;
}

constexpr int HexDigitValue(char c) {
    if (IsDigit(c))
        return c - '0';
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;  // lower-case digits are rewritten
}

// An escape that parsers write back as it is: "%XY" in upper-case hex of a byte that is not
// unreserved. An escaped letter, digit, '-', '.', '_' or '~' becomes the byte itself, and
// lower-case hex digits become upper-case ones.
bool IsPlainEscape(std::string_view text, std::size_t percent) {
    if (text.size() - percent < 3)
        return false;
    const int high = HexDigitValue(text[percent + 1]);
    const int low = HexDigitValue(text[percent + 2]);
    if (high < 0 || low < 0)
        return false;
    const char byte = static_cast<char>(high * 16 + low);
    return !(IsAsciiAlnum(byte) || byte == '-' || byte == '.' || byte == '_' || byte == '~');
}

// True when every byte of part is plain by the table, or starts or ends a plain escape.
bool IsPlainPart(std::string_view part, const std::array<bool, 256>& plainBytes) {
    for (std::size_t i = 0; i < part.size(); ++i) {
        if (plainBytes[static_cast<unsigned char>(part[i])])
            continue;
        if (part[i] != '%' || !IsPlainEscape(part, i))
            return false;
        i += 2;
    }
    return true;
}

}  // namespace

std::optional<PlainOrigin> SplitPlainOrigin(std::string_view text) {
    PlainOrigin origin;
    int defaultPort = 0;
    if (text.starts_with("http://")) {
        origin.scheme = text.substr(0, 4);
        defaultPort = 80;
    } else if (text.starts_with("https://")) {
        origin.scheme = text.substr(0, 5);
        defaultPort = 443;
    } else {
        return std::nullopt;
    }
    const std::size_t hostStart = origin.scheme.size() + 3;
    const std::size_t end = byte_scan::FindAny(text, hostStart, '/', '?', '#');
    const std::string_view authority = text.substr(hostStart, end - hostStart);
    const std::size_t colon = authority.find(':');
    origin.host = authority.substr(0, colon);
    if (!IsPlainHost(origin.host))
        return std::nullopt;
    origin.port = defaultPort;
    if (colon != std::string_view::npos) {
        origin.port = CanonicalPort(authority.substr(colon + 1));
        if (origin.port < 0 || origin.port == defaultPort)
            return std::nullopt;
    }
    origin.text = text.substr(0, end);
    return origin;
}

bool SplitPlain(std::string_view text, std::string_view& path, std::string_view& query,
                std::string_view& fragment) {
    const std::size_t hash = text.find('#');
    fragment = hash == std::string_view::npos ? std::string_view() : text.substr(hash);
    const std::string_view beforeHash = text.substr(0, hash);
    const std::size_t question = beforeHash.find('?');
    query = question == std::string_view::npos ? std::string_view() : beforeHash.substr(question);
    path = beforeHash.substr(0, question);
    return IsPlainPart(path, kPlainPathBytes) && IsPlainPart(query, kPlainQueryBytes) &&
           IsPlainPart(fragment.substr(fragment.empty() ? 0 : 1), kPlainQueryBytes);
}

bool IsPlainPath(std::string_view path) {
    return path.starts_with('/') && !path.starts_with("//") && !HasDotSegment(path);
}

std::optional<PlainUrl> SplitPlainUrl(std::string_view text) {
    std::optional<PlainOrigin> origin = SplitPlainOrigin(text);
    if (!origin)
        return std::nullopt;
    PlainUrl url{*origin, {}, {}, {}};
    const std::string_view rest = text.substr(origin->text.size());
    if (!rest.starts_with('/') || !SplitPlain(rest, url.path, url.query, url.fragment) ||
        !IsPlainPath(url.path)) {
        return std::nullopt;
    }
    return url;
}

}  // namespace plain_url
