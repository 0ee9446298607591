#include "platform/PageWalkUrls.h"

#include <utility>

#include "platform/ByteScan.h"
#include "platform/PlainUrl.h"
#include "platform/Url.h"

namespace {

using plain_url::SplitPlain;

// RFC 3986's removal of "." and ".." segments from an absolute path, appended to output; what
// output held before stays as it is.
void AppendWithoutDotSegments(std::string_view input, std::string& output) {
    if (!input.starts_with('.') && input.find("/.") == std::string_view::npos) {
        output.append(input);  // no segment starts with a dot: nothing to remove
        return;
    }
    const std::size_t floor = output.size();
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
            output.resize(slash == std::string::npos || slash < floor ? floor : slash);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            const std::size_t next = input.find('/', 1);
            const std::size_t length = next == std::string_view::npos ? input.size() : next;
            output.append(input.substr(0, length));
            input.remove_prefix(length);
        }
    }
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
    // The fast way needs a base in the form ResolveUrl writes it: a plain one is (the plain
    // form is what the URL module writes back as it is), with no parse to confirm it.
    const std::optional<plain_url::PlainUrl> plain = plain_url::SplitPlainUrl(m_base);
    if (!plain)
        return;
    m_origin = plain->origin.text;
    m_path = plain->path;
    m_query = plain->query;
    m_fast = true;
}

bool PageUrlResolver::ResolveInto(std::string_view reference, std::string& url) const {
    url.clear();
    if (reference.empty() || reference.starts_with("//"))
        return false;
    std::string_view origin = m_origin;
    std::string_view text = reference;
    if (const std::size_t colon = reference.find(':');
        colon != std::string_view::npos &&
        byte_scan::FindAny(reference.substr(0, colon), 0, '/', '?', '#') == colon) {
        origin = PlainOrigin(reference);  // an absolute URL
        if (origin.empty())
            return false;
        text = reference.substr(origin.size());
        if (text.empty() || text.front() != '/')
            return false;
    }
    std::string_view path, query, fragment;
    if (!SplitPlain(text, path, query, fragment))
        return false;
    url.append(origin);
    if (path.empty()) {
        if (origin != m_origin)
            return false;
        url += m_path;
        url += query.empty() ? std::string_view(m_query) : query;
        url += fragment;
        return true;
    }
    if (path.front() == '/') {
        AppendWithoutDotSegments(path, url);
    } else if (!AppendRelativePath(path, url)) {
        m_merged.assign(m_path, 0, m_path.rfind('/') + 1);
        m_merged += path;
        AppendWithoutDotSegments(m_merged, url);
    }
    if (url.compare(origin.size(), 2, "//") == 0)
        return false;  // "/..//x" gives "//x", which the parser folds to "/x"
    url += query;
    url += fragment;
    return true;
}

// The common relative path, "../../dir/page.htm": leading "../" and "./" steps, then segments
// that do not start with a dot. The base's directory has no dot segments (a plain base), so
// the merge and the removal of dot segments come down to dropping one directory per "../".
// False, with url as it was, for any other path.
bool PageUrlResolver::AppendRelativePath(std::string_view path, std::string& url) const {
    std::size_t up = 0;
    for (;;) {
        if (path.starts_with("../")) {
            ++up;
            path.remove_prefix(3);
        } else if (path.starts_with("./")) {
            path.remove_prefix(2);
        } else {
            break;
        }
    }
    if (path.starts_with('.') || path.find("/.") != std::string_view::npos)
        return false;
    std::size_t dirEnd = m_path.rfind('/');  // the directory, without its last '/'
    for (; up > 0 && dirEnd > 0; --up)
        dirEnd = m_path.rfind('/', dirEnd - 1);
    url.append(m_path, 0, dirEnd + 1);
    url.append(path);
    return true;
}

std::optional<PageElement> PageUrlResolver::Element(PageElementKind kind,
                                                    std::string_view reference) const {
    std::optional<std::string> url;
    const bool fast = m_fast && ResolveInto(reference, m_url);
    if (fast)
        url.emplace(m_url);  // one allocation of the URL's own size
    else
        url = ResolveUrl(m_base, reference);
    if (!url)
        return std::nullopt;
    PageElement element{kind, std::move(*url), {}};
    if (kind == PageElementKind::Anchor) {
        if (fast) {
            const std::size_t pathStart = element.url.find('/', element.url.find("//") + 2);
            const std::size_t pathEnd = byte_scan::FindAny(element.url, pathStart, '?', '#', '#');
            element.pathname = element.url.substr(pathStart, pathEnd - pathStart);
        } else {
            element.pathname = UrlPathName(element.url);
        }
    }
    return element;
}
