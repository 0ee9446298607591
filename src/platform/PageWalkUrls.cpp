#include "platform/PageWalkUrls.h"

#include <utility>

#include "platform/PlainUrl.h"
#include "platform/Url.h"

namespace {

using plain_url::SplitPlain;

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

// The origin ("http://host" or "http://host:port") that text starts with, when it is plain;
// "" otherwise.
std::string_view PlainOrigin(std::string_view text) {
    const std::optional<plain_url::PlainOrigin> origin = plain_url::SplitPlainOrigin(text);
    return origin ? origin->text : std::string_view();
}

}  // namespace

PageUrlResolver::PageUrlResolver(std::string_view pageUrl,
                                 const std::optional<std::string>& baseHref) {
    std::optional<std::string> base;
    if (baseHref)
        base = ResolveUrl(pageUrl, *baseHref);
    m_base = base ? std::move(*base) : std::string(pageUrl);
    // The fast way needs a base in the form ResolveUrl writes it, and must agree with it.
    const std::optional<plain_url::PlainUrl> plain = plain_url::SplitPlainUrl(m_base);
    if (!plain)
        return;
    m_origin = plain->origin.text;
    m_path = plain->path;
    m_query = plain->query;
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
    std::string resolved;
    if (path.front() == '/') {
        resolved = RemoveDotSegments(path);
    } else {
        std::string merged(m_path.substr(0, m_path.rfind('/') + 1));
        merged += path;
        resolved = RemoveDotSegments(merged);
    }
    if (resolved.starts_with("//"))
        return std::nullopt;  // "/..//x" gives "//x", which the parser folds to "/x"
    url += resolved;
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
