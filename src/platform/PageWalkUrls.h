// The URLs of one page: its base is parsed once, and the page's references are resolved on
// it, the plain relative ones (the bulk of a page) by string work alone; anything else goes
// through ResolveUrl. Either way the result is what ResolveUrl and UrlPathName give.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/PageElement.h"

class PageUrlResolver {
  public:
    // pageUrl: the page's address; baseHref: the page's first <base href>, when it has one.
    PageUrlResolver(std::string_view pageUrl, const std::optional<std::string>& baseHref);

    // The element for a reference of that kind; nullopt when the reference does not resolve.
    std::optional<PageElement> Element(PageElementKind kind, std::string_view reference) const;

  private:
    // The plain references resolved by string work; nullopt for those left to ResolveUrl.
    std::optional<std::string> Resolve(std::string_view reference) const;

    std::string m_base;  // as the page's references resolve against it
    // The base's parts, when it is plain enough for the fast way.
    bool m_fast = false;
    std::string m_origin;  // "http://host" or "http://host:port"
    std::string m_path;    // "/dir/page.htm"
    std::string m_query;   // "?query" or ""
};
