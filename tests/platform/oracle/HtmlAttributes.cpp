#include "oracle/HtmlAttributes.h"

#include <algorithm>
#include <array>

#include "oracle/HtmlScan.h"

namespace gumbo_oracle {

namespace {

bool AlwaysKept(std::string_view name) {
    static constexpr std::array<std::string_view, 5> kNames = {"href", "src", "charset",
                                                               "http-equiv", "content"};
    return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

// Appends the start tag's attributes from pos on, dropping those beyond the limit, and
// leaves pos at the tag's '>' (or the end). False when nothing was dropped.
bool CopyLimitedAttributes(std::string_view html, std::size_t& pos, std::size_t maxAttributes,
                           std::string& out) {
    std::size_t count = 0;
    bool dropped = false;
    std::size_t copied = pos;
    while (const std::optional<TagAttribute> attribute = NextAttribute(html, pos)) {
        if (++count <= maxAttributes || AlwaysKept(attribute->name))
            continue;
        out.append(html.substr(copied, attribute->begin - copied));
        copied = attribute->end;
        dropped = true;
    }
    out.append(html.substr(copied, pos - copied));
    return dropped;
}

}  // namespace

std::optional<std::string> LimitAttributes(std::string_view html, std::size_t maxAttributes) {
    std::string limited;
    bool changed = false;
    std::size_t copied = 0;  // html before this position is in limited
    std::size_t pos = 0;
    while ((pos = NextMarkup(html, pos)) != std::string_view::npos) {
        ++pos;
        if (pos >= html.size() || !IsAsciiLetter(html[pos]))
            continue;
        while (pos < html.size() && !IsHtmlSpace(html[pos]) && html[pos] != '/' && html[pos] != '>')
            ++pos;
        limited.append(html.substr(copied, pos - copied));
        changed = CopyLimitedAttributes(html, pos, maxAttributes, limited) || changed;
        copied = pos;
    }
    if (!changed)
        return std::nullopt;
    limited.append(html.substr(copied));
    return limited;
}

}  // namespace gumbo_oracle
