#include "oracle/HtmlBudget.h"

#include <algorithm>
#include <string>

#include "oracle/HtmlAttributes.h"
#include "oracle/HtmlScan.h"

namespace gumbo_oracle {

std::size_t MarkupBudgetEnd(std::string_view html, std::size_t maxItems) {
    // Every start tag and every attribute takes at least a byte of its own: a page no longer
    // than the budget fits it, and most pages are spared the scan.
    if (html.size() <= maxItems)
        return html.size();
    std::size_t items = 0;
    std::size_t pos = 0;
    while ((pos = NextMarkup(html, pos)) != std::string_view::npos) {
        const std::size_t tag = pos;
        ++pos;
        if (pos >= html.size() || !IsAsciiLetter(html[pos]))
            continue;
        const std::size_t nameStart = pos;
        while (pos < html.size() && !IsHtmlSpace(html[pos]) && html[pos] != '/' && html[pos] != '>')
            ++pos;
        const std::string name = LowerTagName(html.substr(nameStart, pos - nameStart));
        std::size_t attributes = 0;
        while (NextAttribute(html, pos))
            ++attributes;
        // The attribute guard keeps no more than its limit of any tag.
        items += 1 + std::min(attributes, kMaxHtmlAttributes);
        if (items > maxItems)
            return tag;
        if (HoldsRawText(name))
            pos = FindTagNoCase(html, "</" + name, pos);
    }
    return html.size();
}

}  // namespace gumbo_oracle
