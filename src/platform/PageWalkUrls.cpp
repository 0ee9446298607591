#include "platform/PageWalkUrls.h"

#include <utility>

#include "platform/Url.h"

PageUrlResolver::PageUrlResolver(std::string_view pageUrl,
                                 const std::optional<std::string>& baseHref) {
    std::optional<std::string> base;
    if (baseHref)
        base = ResolveUrl(pageUrl, *baseHref);
    m_base = base ? std::move(*base) : std::string(pageUrl);
}

std::optional<PageElement> PageUrlResolver::Element(PageElementKind kind,
                                                    std::string_view reference) const {
    std::optional<std::string> url = ResolveUrl(m_base, reference);
    if (!url)
        return std::nullopt;
    PageElement element{kind, std::move(*url), {}};
    if (kind == PageElementKind::Anchor)
        element.pathname = UrlPathName(element.url);
    return element;
}
