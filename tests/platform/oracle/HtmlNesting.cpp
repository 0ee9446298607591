/*
 * Cuts start tags out of a page where too many elements are already open, in one forward pass over
 * the text. LimitNesting goes from markup to markup and sorts each tag by its name: end tags close
 * elements in OpenElements, the content of raw-text elements is jumped over, and other elements
 * that nest are either opened or dropped. OpenElements follows the page as it will be after the
 * cuts, since a dropped tag is not opened there. The output string is created at the first drop,
 * so a page without one is not copied.
 */
#include "oracle/HtmlNesting.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

#include "oracle/HtmlScan.h"

namespace gumbo_oracle {

namespace {

bool EndsName(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '/' || c == '>';
}

template <std::size_t N>
bool OneOf(std::string_view name, const std::array<std::string_view, N>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements that never hold children, or that the parser closes by itself when the next one
// starts, so they do not nest.
bool DoesNotNest(std::string_view name) {
    static constexpr std::array<std::string_view, 36> kNames = {
        "area",     "base",    "br",    "col",    "embed", "hr",    "img",      "input",
        "link",     "meta",    "param", "source", "track", "wbr",   "frame",    "keygen",
        "basefont", "bgsound", "p",     "li",     "dt",    "dd",    "option",   "optgroup",
        "tr",       "td",      "th",    "thead",  "tbody", "tfoot", "colgroup", "caption",
        "html",     "head",    "body",  "image"};
    return OneOf(name, kNames);
}

bool NeverDropped(std::string_view name) {
    static constexpr std::array<std::string_view, 5> kNames = {"a", "img", "frame", "iframe",
                                                               "base"};
    return OneOf(name, kNames);
}

// The open elements as the parser would keep them, by count only.
class OpenElements {
  public:
    std::size_t depth() const { return m_names.size(); }
    void Open(const std::string& name) {
        m_names.push_back(name);
        ++m_counts[name];
    }
    // An end tag closes its element and everything opened after it; a stray one closes nothing.
    void Close(const std::string& name) {
        // Without this test, an end tag with no open element would make the loop below empty the
        // whole stack in search of it.
        if (m_counts[name] == 0)
            return;
        while (!m_names.empty()) {
            // Taken out before the pop, because the name is still needed for the count and the
            // comparison.
            const std::string top = std::move(m_names.back());
            m_names.pop_back();
            --m_counts[top];
            if (top == name)
                return;
        }
    }

  private:
    std::vector<std::string> m_names;
    std::unordered_map<std::string, std::size_t> m_counts;
};

}  // namespace

std::optional<std::string> LimitNesting(std::string_view html, std::size_t maxDepth) {
    OpenElements open;
    std::optional<std::string> limited;
    std::size_t copied = 0;  // html before this position is in limited (once it exists)
    std::size_t pos = 0;
    while ((pos = NextMarkup(html, pos)) != std::string_view::npos) {
        const bool endTag = pos + 1 < html.size() && html[pos + 1] == '/';
        const std::size_t nameStart = pos + (endTag ? 2 : 1);
        if (nameStart >= html.size() || !IsAsciiLetter(html[nameStart])) {
            pos = nameStart;
            continue;
        }
        std::size_t nameEnd = nameStart;
        while (nameEnd < html.size() && !EndsName(html[nameEnd]))
            ++nameEnd;
        const std::string name = LowerTagName(html.substr(nameStart, nameEnd - nameStart));
        const std::size_t tagEnd = EndOfTag(html, nameEnd);
        if (endTag) {
            open.Close(name);
        } else if (HoldsRawText(name)) {
            // pos lands on the end tag itself, which the next round reads; Close ignores it, as
            // the element was not opened. Without an end tag, pos is html.size() and the loop
            // ends.
            pos = FindTagNoCase(html, "</" + name, tagEnd);
            continue;
        } else if (!DoesNotNest(name)) {
            // Exempt names are still counted, so the depth can pass maxDepth: with a limit of 2, a
            // third nested div is dropped, but an a element there is opened at depth 3.
            if (open.depth() < maxDepth || NeverDropped(name)) {
                open.Open(name);
            } else {
                if (!limited)
                    limited.emplace();
                limited->append(html.substr(copied, pos - copied));
                copied = tagEnd;
            }
        }
        pos = tagEnd;
    }
    if (limited)
        limited->append(html.substr(copied));
    return limited;
}

}  // namespace gumbo_oracle
