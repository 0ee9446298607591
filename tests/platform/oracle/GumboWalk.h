// The page walk as it was built on gumbo's HTML5 tree: the oracle that the streaming walk
// (platform/PageWalk.h) is compared with, and the baseline of the walk benchmark. It keeps
// the guards the tree needed (markup budget, nesting and attribute limits, tree bytes).
#pragma once

#include <atomic>
#include <cstddef>
#include <string_view>

#include "oracle/HtmlBudget.h"
#include "platform/PageWalk.h"

namespace gumbo_oracle {

struct GumboLimits {
    std::size_t maxMarkupItems = kMaxMarkupItems;
    std::size_t maxParseBytes = kMaxParseBytes;
    const std::atomic<int>* stop = nullptr;  // nonzero: end the walk now
};

// Same contract as WalkPage, through gumbo's tree.
WalkedPage GumboWalkPage(std::string_view bytes, std::string_view contentType,
                         std::string_view baseUrl, const GumboLimits& limits = {});

}  // namespace gumbo_oracle
