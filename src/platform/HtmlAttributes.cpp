#include "platform/HtmlAttributes.h"

#include <algorithm>
#include <array>

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string LowerName(std::string_view text) {
    std::string name(text);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; });
    return name;
}

bool AlwaysKept(std::string_view name) {
    static constexpr std::array<std::string_view, 5> kNames = {"href", "src", "charset",
                                                               "http-equiv", "content"};
    return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

// One attribute of a start tag, as the tokenizer reads it.
struct Attribute {
    std::size_t begin = 0;  // its first byte
    std::size_t end = 0;    // just after its value (or its name, without a value)
    std::string name;       // lower case
};

// The attribute that starts at pos (after any blanks and '/'); nullopt at the tag's end.
std::optional<Attribute> NextAttribute(std::string_view html, std::size_t& pos) {
    while (pos < html.size() && (IsSpace(html[pos]) || html[pos] == '/'))
        ++pos;
    if (pos >= html.size() || html[pos] == '>')
        return std::nullopt;
    Attribute attribute;
    attribute.begin = pos;
    ++pos;  // the first byte belongs to the name, even '=' or a quote
    while (pos < html.size() && !IsSpace(html[pos]) && html[pos] != '/' && html[pos] != '>' &&
           html[pos] != '=')
        ++pos;
    attribute.name = LowerName(html.substr(attribute.begin, pos - attribute.begin));
    std::size_t after = pos;
    while (after < html.size() && IsSpace(html[after]))
        ++after;
    if (after < html.size() && html[after] == '=') {
        pos = after + 1;
        while (pos < html.size() && IsSpace(html[pos]))
            ++pos;
        if (pos < html.size() && (html[pos] == '"' || html[pos] == '\'')) {
            const std::size_t close = html.find(html[pos], pos + 1);
            pos = close == std::string_view::npos ? html.size() : close + 1;
        } else {
            while (pos < html.size() && !IsSpace(html[pos]) && html[pos] != '>')
                ++pos;
        }
    }
    attribute.end = pos;
    return attribute;
}

// Appends the start tag's attributes from pos on, dropping those beyond the limit, and
// leaves pos at the tag's '>' (or the end). False when nothing was dropped.
bool CopyLimitedAttributes(std::string_view html, std::size_t& pos, std::size_t maxAttributes,
                           std::string& out) {
    std::size_t count = 0;
    bool dropped = false;
    std::size_t copied = pos;
    while (const std::optional<Attribute> attribute = NextAttribute(html, pos)) {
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
    while ((pos = html.find('<', pos)) != std::string_view::npos) {
        if (html.substr(pos, 4) == "<!--") {
            const std::size_t end = html.find("-->", pos + 4);
            pos = end == std::string_view::npos ? html.size() : end + 3;
            continue;
        }
        ++pos;
        if (pos >= html.size() || !IsAsciiLetter(html[pos]))
            continue;
        while (pos < html.size() && !IsSpace(html[pos]) && html[pos] != '/' && html[pos] != '>')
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
