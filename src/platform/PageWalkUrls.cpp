#include "platform/PageWalkUrls.h"

#include <utility>

#include "platform/Url.h"

namespace {

bool IsAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Bytes that a path keeps as they are, in every URL parser: no escapes, blanks, backslashes,
// '%', '#', '?' or bytes beyond ASCII.
bool IsPlainPathByte(char c) {
    if (IsAsciiAlnum(c))
        return true;
    switch (c) {
        case '-':
        case '.':
        case '_':
        case '~':
        case '/':
        case '!':
        case '$':
        case '&':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':
        case ':':
        case '@':
            return true;
        default:
            return false;
    }
}

bool IsPlainQueryByte(char c) {
    return IsPlainPathByte(c) || c == '?';
}

bool IsHostByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Splits a reference into path, "?query" and "#fragment"; false when any part holds a byte
// that is not plain.
bool SplitPlain(std::string_view text, std::string_view& path, std::string_view& query,
                std::string_view& fragment) {
    const std::size_t hash = text.find('#');
    fragment = hash == std::string_view::npos ? std::string_view() : text.substr(hash);
    const std::string_view beforeHash = text.substr(0, hash);
    const std::size_t question = beforeHash.find('?');
    query = question == std::string_view::npos ? std::string_view() : beforeHash.substr(question);
    path = beforeHash.substr(0, question);
    for (const char c : path) {
        if (!IsPlainPathByte(c))
            return false;
    }
    for (const char c : query) {
        if (!IsPlainQueryByte(c))
            return false;
    }
    for (std::size_t i = 1; i < fragment.size(); ++i) {
        if (!IsPlainQueryByte(fragment[i]))
            return false;
    }
    return true;
}

// RFC 3986's removal of "." and ".." segments from an absolute path.
std::string RemoveDotSegments(std::string_view input) {
    std::string output;
    output.reserve(input.size());
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./")) {
            input.remove_prefix(2);
        } else if (input.starts_with("/./")) {
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            input = input.size() == 3 ? std::string_view("/") : input.substr(3);
            const std::size_t slash = output.rfind('/');
            output.resize(slash == std::string::npos ? 0 : slash);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            const std::size_t next = input.find('/', 1);
            const std::size_t length = next == std::string_view::npos ? input.size() : next;
            output.append(input.substr(0, length));
            input.remove_prefix(length);
        }
    }
    return output;
}

// The origin ("http://host") that text starts with, when it is an http or https URL with a
// plain lower-case host, no port and no user; "" otherwise.
std::string_view PlainOrigin(std::string_view text) {
    std::size_t schemeEnd;
    if (text.starts_with("http://"))
        schemeEnd = 7;
    else if (text.starts_with("https://"))
        schemeEnd = 8;
    else
        return {};
    std::size_t end = schemeEnd;
    while (end < text.size() && IsHostByte(text[end]))
        ++end;
    if (end == schemeEnd ||
        (end < text.size() && text[end] != '/' && text[end] != '?' && text[end] != '#')) {
        return {};
    }
    const std::string_view host = text.substr(schemeEnd, end - schemeEnd);
    if (host.front() == '.' || host.back() == '.' || host.find("..") != std::string_view::npos)
        return {};
    return text.substr(0, end);
}

}  // namespace

PageUrlResolver::PageUrlResolver(std::string_view pageUrl,
                                 const std::optional<std::string>& baseHref) {
    std::optional<std::string> base;
    if (baseHref)
        base = ResolveUrl(pageUrl, *baseHref);
    m_base = base ? std::move(*base) : std::string(pageUrl);
    // The fast way needs a base in the form ResolveUrl writes it, and must agree with it.
    const std::string_view origin = PlainOrigin(m_base);
    if (origin.empty())
        return;
    std::string_view path, query, fragment;
    const std::string_view rest = std::string_view(m_base).substr(origin.size());
    if (!rest.starts_with('/') || !SplitPlain(rest, path, query, fragment) ||
        RemoveDotSegments(path) != path) {
        return;
    }
    m_origin = origin;
    m_path = path;
    m_query = query;
    m_fast = true;
    const std::optional<std::string> probe = ResolveUrl(m_base, "p.htm?q#f");
    m_fast = probe && Resolve("p.htm?q#f") == *probe;
}

std::optional<std::string> PageUrlResolver::Resolve(std::string_view reference) const {
    if (reference.empty() || reference.starts_with("//"))
        return std::nullopt;
    std::string_view origin = m_origin;
    std::string_view text = reference;
    if (const std::size_t colon = reference.find(':');
        colon != std::string_view::npos && reference.find_first_of("/?#") > colon) {
        origin = PlainOrigin(reference);  // an absolute URL
        if (origin.empty())
            return std::nullopt;
        text = reference.substr(origin.size());
        if (text.empty() || text.front() != '/')
            return std::nullopt;
    }
    std::string_view path, query, fragment;
    if (!SplitPlain(text, path, query, fragment))
        return std::nullopt;
    std::string url(origin);
    if (path.empty()) {
        if (origin != m_origin)
            return std::nullopt;
        url += m_path;
        url += query.empty() ? std::string_view(m_query) : query;
        url += fragment;
        return url;
    }
    if (path.front() == '/') {
        url += RemoveDotSegments(path);
    } else {
        std::string merged(m_path.substr(0, m_path.rfind('/') + 1));
        merged += path;
        url += RemoveDotSegments(merged);
    }
    url += query;
    url += fragment;
    return url;
}

std::optional<PageElement> PageUrlResolver::Element(PageElementKind kind,
                                                    std::string_view reference) const {
    std::optional<std::string> url;
    bool fast = false;
    if (m_fast) {
        url = Resolve(reference);
        fast = url.has_value();
    }
    if (!fast)
        url = ResolveUrl(m_base, reference);
    if (!url)
        return std::nullopt;
    PageElement element{kind, std::move(*url), {}};
    if (kind == PageElementKind::Anchor) {
        if (fast) {
            const std::size_t pathStart = element.url.find('/', element.url.find("//") + 2);
            const std::size_t pathEnd = element.url.find_first_of("?#", pathStart);
            element.pathname = element.url.substr(pathStart, pathEnd - pathStart);
        } else {
            element.pathname = UrlPathName(element.url);
        }
    }
    return element;
}
