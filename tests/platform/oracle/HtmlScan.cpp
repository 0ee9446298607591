/*
 * Reads markup straight from the page text by position, without building a tree. A caller moves
 * from one '<' to the next with NextMarkup, reads the tag name, and then either jumps to the tag's
 * end with EndOfTag or steps through NextAttribute until it returns nullopt. NextMarkup knows
 * nothing of raw text, so after such a start tag the caller can continue from FindTagNoCase. No
 * state is kept between calls; the position is all that carries over.
 */
#include "oracle/HtmlScan.h"

#include <algorithm>
#include <array>

namespace gumbo_oracle {

bool IsHtmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string LowerTagName(std::string_view text) {
    std::string name(text);
    // Changes A to Z alone, by adding 32 ('A' is 65, 'a' is 97), so the bytes of UTF-8 sequences
    // and the length stay the same.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; });
    return name;
}

bool HoldsRawText(std::string_view name) {
    // The comparison is exact, so the name must already be in lower case, as LowerTagName returns
    // it.
    static constexpr std::array<std::string_view, 9> kNames = {"script",  "style",    "textarea",
                                                               "title",   "xmp",      "iframe",
                                                               "noembed", "noframes", "plaintext"};
    return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

std::size_t NextMarkup(std::string_view html, std::size_t pos) {
    while ((pos = html.find('<', pos)) != std::string_view::npos) {
        if (html.substr(pos, 4) != "<!--")
            return pos;
        const std::size_t end = html.find("-->", pos + 4);
        // An unclosed comment takes in the rest of the page, so no markup follows.
        if (end == std::string_view::npos)
            return std::string_view::npos;
        pos = end + 3;
    }
    return pos;
}

std::size_t EndOfTag(std::string_view html, std::size_t pos) {
    char quote = 0;
    for (; pos < html.size(); ++pos) {
        const char c = html[pos];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return pos + 1;
        }
    }
    return html.size();
}

std::size_t FindTagNoCase(std::string_view html, std::string_view needle, std::size_t from) {
    const auto lower = [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    };
    for (std::size_t i = html.find('<', from); i != std::string_view::npos;
         i = html.find('<', i + 1)) {
        if (html.size() - i < needle.size())
            break;
        bool same = true;
        // Starts at 1 because find has already matched the '<'.
        for (std::size_t j = 1; j < needle.size() && same; ++j)
            same = lower(html[i + j]) == needle[j];
        if (same)
            return i;
    }
    return html.size();
}

std::optional<TagAttribute> NextAttribute(std::string_view html, std::size_t& pos) {
    while (pos < html.size() && (IsHtmlSpace(html[pos]) || html[pos] == '/'))
        ++pos;
    if (pos >= html.size() || html[pos] == '>')
        return std::nullopt;
    TagAttribute attribute;
    attribute.begin = pos;
    ++pos;  // the first byte belongs to the name, even '=' or a quote
    while (pos < html.size() && !IsHtmlSpace(html[pos]) && html[pos] != '/' && html[pos] != '>' &&
           html[pos] != '=')
        ++pos;
    attribute.name = LowerTagName(html.substr(attribute.begin, pos - attribute.begin));
    // Looks past blanks with a copy of pos: in "checked x" no '=' follows, so the attribute ends
    // right after its name, while in "a = 1" pos moves on to the value.
    std::size_t after = pos;
    while (after < html.size() && IsHtmlSpace(html[after]))
        ++after;
    if (after < html.size() && html[after] == '=') {
        pos = after + 1;
        while (pos < html.size() && IsHtmlSpace(html[pos]))
            ++pos;
        if (pos < html.size() && (html[pos] == '"' || html[pos] == '\'')) {
            const std::size_t close = html.find(html[pos], pos + 1);
            pos = close == std::string_view::npos ? html.size() : close + 1;
        } else {
            // Unlike in a name, a '/' does not end an unquoted value: href=a/b is one attribute.
            while (pos < html.size() && !IsHtmlSpace(html[pos]) && html[pos] != '>')
                ++pos;
        }
    }
    attribute.end = pos;
    return attribute;
}

}  // namespace gumbo_oracle
