// What a walked page yields: its images, anchors and frames, each with its absolute URL.
#pragma once

#include <string>

enum class PageElementKind { Image, Anchor, Frame };

struct PageElement {
    PageElementKind kind;
    std::string url;       // img src, a href, frame/iframe src, resolved to an absolute URL
    std::string pathname;  // anchors: the path of url without query and fragment; else ""

    bool operator==(const PageElement&) const = default;
};
