// A guard for the HTML parser: it looks for duplicates among a tag's attributes with a scan
// per attribute, so one tag with a hundred thousand attributes holds a crawler for hours.
// Before parsing, every attribute of a start tag beyond a limit is dropped, except the ones
// the walk reads; no real page carries that many.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace gumbo_oracle {

inline constexpr std::size_t kMaxHtmlAttributes = 64;

// The page with the surplus attributes left out; nullopt when no start tag has more than
// maxAttributes (the page is parsed as it is). href, src and the charset declaration's
// attributes are always kept.
std::optional<std::string> LimitAttributes(std::string_view html,
                                           std::size_t maxAttributes = kMaxHtmlAttributes);

}  // namespace gumbo_oracle
