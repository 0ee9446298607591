// The page walk: what the crawl needs of a loaded page, as a pure function. The bytes of a
// page go in with their Content-Type and the page's address; out come the page's images,
// anchors and frames in document order, with absolute URLs, and the text of the page.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PageElement.h"

// The walk's budget: a page of 32 MiB that is nothing but tags (a small compressed answer can
// inflate to that) is walked only up to the start tag at which its start tags and attributes
// together pass this count, which real pages stay below; the rest counts as beyond its end.
inline constexpr std::size_t kMaxMarkupItems = 500000;

struct WalkedPage {
    std::vector<PageElement> elements;  // in document order
    std::string text;                   // the page's text without markup, scripts or styles, UTF-8
};

// What a walk may spend, and the flag that ends it early.
struct WalkLimits {
    std::size_t maxMarkupItems = kMaxMarkupItems;  // start tags plus attributes
    const std::atomic<int>* stop = nullptr;        // nonzero: end the walk now
    bool withText = true;  // false: the page's text is not needed and stays empty (faster)
    // true: an img also yields the biggest candidate of its srcset, a <source srcset> yields
    // its biggest one, and the lazy-loading attributes (data-src, data-srcset, data-original,
    // data-lazy-src) count, in place of the placeholder src of an img that has one.
    bool responsivePictures = false;
};

// Parses the page as HTML5 (decoded from its charset: the Content-Type header, then the
// page's own declaration, else UTF-8) and resolves every URL against baseUrl and the page's
// <base href>, as a browser does. Elements without their URL attribute, and URLs that do not
// resolve, are left out. Never fails: any bytes give a (possibly empty) result.
// The walk stays within its budget: a page with more markup is walked up to the point where
// the budget runs out, as if the page ended there. When stop is raised meanwhile, the walk
// ends within a moment and gives an empty page.
WalkedPage WalkPage(std::string_view bytes, std::string_view contentType, std::string_view baseUrl,
                    const WalkLimits& limits = {});
