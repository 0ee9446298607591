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
    // Writes a plain reference resolved by string work into url; false for those left to
    // ResolveUrl.
    bool ResolveInto(std::string_view reference, std::string& url) const;
    bool AppendRelativePath(std::string_view path, std::string& url) const;

    std::string m_base;  // as the page's references resolve against it
    // The base's parts, when it is plain enough for the fast way.
    bool m_fast = false;
    std::string m_origin;  // "http://host" or "http://host:port"
    std::string m_path;    // "/dir/page.htm"
    std::string m_query;   // "?query" or ""
    // Buffers that every reference reuses, so that resolving allocates only the result; a
    // resolver is used by one thread at a time.
    mutable std::string m_url;
    mutable std::string m_merged;
};
