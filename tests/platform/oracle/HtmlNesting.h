// A guard for the HTML parser: its tree building slows down with the square of the nesting
// depth, so a page of a million nested <div>s would hold a crawler for hours. Before parsing,
// start tags that would nest deeper than a limit are dropped (their text and every other tag
// stay), which no real page notices.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace gumbo_oracle {

inline constexpr std::size_t kMaxHtmlNesting = 4096;

// The page with the too-deep start tags left out; nullopt when it nests less deeply than
// maxDepth everywhere (the page is parsed as it is). Elements whose URLs the walk reads
// (img, a, frame, iframe, base) are never dropped.
std::optional<std::string> LimitNesting(std::string_view html,
                                        std::size_t maxDepth = kMaxHtmlNesting);

}  // namespace gumbo_oracle
