// The page walk's budget. The parser's tree costs a few hundred bytes per element and
// attribute, so a page of 32 MiB that is nothing but tags (a small compressed answer can
// inflate to that) would take gigabytes. A page is therefore parsed only up to the start tag
// at which its start tags and attributes together pass a budget that real pages stay below;
// the rest counts as beyond the page's end. HtmlTree caps the tree's memory as well, for
// markup that the parser multiplies.
#pragma once

#include <cstddef>
#include <string_view>

namespace gumbo_oracle {

inline constexpr std::size_t kMaxMarkupItems = 500000;     // start tags plus attributes
inline constexpr std::size_t kMaxParseBytes = 256u << 20;  // the tree's memory, in bytes

// Where the page ends for the walk: the position of the start tag with which the count of
// start tags and their attributes passes maxItems; html.size() when the whole page fits.
// Comments and the text of raw-text elements (script, style, ...) hold no tags.
std::size_t MarkupBudgetEnd(std::string_view html, std::size_t maxItems = kMaxMarkupItems);

}  // namespace gumbo_oracle
