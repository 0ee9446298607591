#include "platform/HtmlTokenizer.h"

#include <array>

#include "platform/ByteScan.h"
#include "platform/HtmlReferences.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD, for NUL

// What a byte may do inside a tag, as bits.
enum ByteClass : std::uint8_t {
    kSpace = 1,
    kEndsName = 2,       // blank, '/' or '>'
    kEndsAttribute = 4,  // ... or '='
    kNeedsCopy = 8,      // an upper-case letter or NUL: a name is copied to lower case
    kEndsUnquoted = 16,  // blank or '>'
    kInValue = 32,       // '&' or NUL: a value is copied with its references decoded
};

constexpr std::array<std::uint8_t, 256> MakeByteClasses() {
    std::array<std::uint8_t, 256> classes{};
    for (const char c : {' ', '\t', '\n', '\r', '\f'}) {
        classes[static_cast<unsigned char>(c)] |=
            kSpace | kEndsName | kEndsAttribute | kEndsUnquoted;
    }
    classes['/'] |= kEndsName | kEndsAttribute;
    classes['>'] |= kEndsName | kEndsAttribute | kEndsUnquoted;
    classes['='] |= kEndsAttribute;
    for (int c = 'A'; c <= 'Z'; ++c)
        classes[c] |= kNeedsCopy;
    classes[0] |= kNeedsCopy | kInValue;
    classes['&'] |= kInValue;
    return classes;
}

constexpr std::array<std::uint8_t, 256> kByteClasses = MakeByteClasses();

bool Is(char c, std::uint8_t byteClass) {
    return (kByteClasses[static_cast<unsigned char>(c)] & byteClass) != 0;
}

bool IsSpace(char c) {
    return Is(c, kSpace);
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view lowerWord) {
    if (text.size() - at < lowerWord.size())
        return false;
    for (std::size_t i = 0; i < lowerWord.size(); ++i) {
        if (Lower(text[at + i]) != lowerWord[i])
            return false;
    }
    return true;
}

// Whether the byte after a tag name in an end tag or a script escape ends the name.
bool EndsTagName(std::string_view text, std::size_t at) {
    return at < text.size() && (IsSpace(text[at]) || text[at] == '/' || text[at] == '>');
}

}  // namespace

const std::string_view* HtmlToken::Attribute(std::string_view attributeName) const {
    for (const HtmlAttribute& attribute : attributes) {
        if (attribute.name == attributeName)
            return &attribute.value;
    }
    return nullptr;
}

HtmlTokenizer::HtmlTokenizer(std::string_view utf8, std::size_t maxMarkupItems,
                             HtmlTagSet keepAttributes)
    : m_in(utf8), m_itemsLeft(maxMarkupItems), m_keepAttributes(keepAttributes) {}

void HtmlTokenizer::SwitchTo(HtmlTextState state) {
    m_state = state;
    m_rawTextTag.assign(m_token.name);
}

void HtmlTokenizer::EmitText(std::string_view text) {
    m_token.kind = HtmlToken::Kind::Text;
    m_token.text = text;
}

const HtmlToken& HtmlTokenizer::Next() {
    m_token.attributes.clear();
    m_token.name = {};
    m_token.tag = HtmlTag::Other;
    m_token.selfClosing = false;
    m_token.text = {};
    m_scratch.clear();
    for (;;) {
        if (m_pos >= m_in.size() || m_overBudget) {
            m_token.kind = HtmlToken::Kind::End;
            return m_token;
        }
        if (m_state != HtmlTextState::Data) {
            ReadRawText();
            if (!m_token.text.empty())
                return m_token;
            continue;
        }
        if (m_in[m_pos] == '<') {
            if (ReadMarkup())
                return m_token;
            continue;
        }
        ReadDataText();
        if (!m_token.text.empty())
            return m_token;
    }
}

void HtmlTokenizer::ReadDataText() {
    const char c = m_in[m_pos];
    if (c == '&') {
        m_pos += DecodeCharacterReference(m_in.substr(m_pos), false, m_scratch);
        EmitText(m_scratch);
        return;
    }
    if (c == '\0') {  // the tree builder drops NUL in text
        ++m_pos;
        return;
    }
    const std::size_t end = byte_scan::FindAny(m_in, m_pos + 1, '<', '&', '\0');
    EmitText(m_in.substr(m_pos, end - m_pos));
    m_pos = end;
}

void HtmlTokenizer::SkipTo(char terminator) {
    const std::size_t end = m_in.find(terminator, m_pos);
    m_pos = end == std::string_view::npos ? m_in.size() : end + 1;
}

// At '<' in the data state: a tag, a comment, a doctype, a CDATA section, or a plain '<'.
bool HtmlTokenizer::ReadMarkup() {
    const std::size_t open = m_pos;
    const std::size_t next = open + 1;
    if (next >= m_in.size()) {
        EmitText(m_in.substr(open, 1));
        m_pos = m_in.size();
        return true;
    }
    const char c = m_in[next];
    if (IsAsciiLetter(c))
        return ReadTag(open, false);
    if (c == '/') {
        const std::size_t after = next + 1;
        if (after >= m_in.size()) {
            EmitText(m_in.substr(open, 2));
            m_pos = m_in.size();
            return true;
        }
        if (IsAsciiLetter(m_in[after]))
            return ReadTag(open, true);
        m_pos = after;
        if (m_in[after] != '>')
            SkipTo('>');  // a bogus comment: "</ ...>", "</3>"
        else
            ++m_pos;  // "</>" is dropped
        return false;
    }
    if (c == '!') {
        if (m_in.compare(open, 4, "<!--") == 0)
            return ReadComment(open);
        if (m_foreign && m_in.compare(open, 9, "<![CDATA[") == 0) {
            const std::size_t begin = open + 9;
            const std::size_t end = m_in.find("]]>", begin);
            const std::size_t stop = end == std::string_view::npos ? m_in.size() : end;
            m_pos = end == std::string_view::npos ? m_in.size() : end + 3;
            EmitText(m_in.substr(begin, stop - begin));
            return stop > begin;
        }
        m_pos = next;
        SkipTo('>');  // a doctype, or a bogus comment: "<!x>", "<![CDATA[" in HTML
        return false;
    }
    if (c == '?') {
        m_pos = next;
        SkipTo('>');
        return false;
    }
    EmitText(m_in.substr(open, 1));
    m_pos = next;
    return true;
}

// From "<!--": the comment ends at "-->", "--!>", or at once with "<!-->" and "<!--->".
bool HtmlTokenizer::ReadComment(std::size_t open) {
    std::size_t pos = open + 4;
    if (pos < m_in.size() && m_in[pos] == '>') {
        m_pos = pos + 1;
        return false;
    }
    if (m_in.compare(pos, 2, "->") == 0) {
        m_pos = pos + 2;
        return false;
    }
    for (;;) {
        const std::size_t dashes = m_in.find("--", pos);
        if (dashes == std::string_view::npos) {
            m_pos = m_in.size();
            return false;
        }
        std::size_t after = dashes + 2;
        while (after < m_in.size() && m_in[after] == '-')
            ++after;
        if (after < m_in.size() && m_in[after] == '>') {
            m_pos = after + 1;
            return false;
        }
        if (m_in.compare(after, 2, "!>") == 0) {
            m_pos = after + 2;
            return false;
        }
        pos = after;
    }
}

// A name from begin (which is before the end) up to the first byte of class ends; its first
// byte belongs to it, even '='. The name is a view of the input unless it has upper-case letters
// or NUL, the rare case that is copied. (Names are short: a plain loop beats a scan of 16
// bytes.) Positions go in and out by value, so that the caller keeps its own in a register.
HtmlTokenizer::Read HtmlTokenizer::ReadName(std::size_t begin, std::uint8_t ends) {
    const char* const data = m_in.data();
    const std::size_t size = m_in.size();
    std::uint8_t seen = kByteClasses[static_cast<unsigned char>(data[begin])];
    std::size_t end = begin + 1;
    for (; end < size; ++end) {
        const std::uint8_t byteClass = kByteClasses[static_cast<unsigned char>(data[end])];
        if ((byteClass & ends) != 0)
            break;
        seen |= byteClass;
    }
    if ((seen & kNeedsCopy) == 0)
        return {InputSpan(begin, end), end};
    return {CopyLowerName(begin, end), end};
}

HtmlTokenizer::Span HtmlTokenizer::CopyLowerName(std::size_t begin, std::size_t end) {
    Span span{static_cast<std::uint32_t>(m_scratch.size()), 0, true};
    for (std::size_t i = begin; i < end; ++i) {
        if (m_in[i] == '\0')
            m_scratch.append(kReplacement);
        else
            m_scratch += Lower(m_in[i]);
    }
    span.size = static_cast<std::uint32_t>(m_scratch.size() - span.begin);
    return span;
}

// An attribute value up to its closing quote, or (quote 0) up to a blank or '>'. Only a value
// with '&' or NUL is copied, to decode it.
HtmlTokenizer::Read HtmlTokenizer::ReadValue(std::size_t begin, char quote) {
    std::size_t end = begin;
    bool plain = true;
    if (quote != 0) {
        end = byte_scan::FindAny(m_in, begin, quote, '&', '\0');
        if (end < m_in.size() && m_in[end] != quote) {
            plain = false;
            end = byte_scan::FindByte(m_in, end, quote);
        }
    } else {
        for (; end < m_in.size() && !Is(m_in[end], kEndsUnquoted); ++end) {
            if (Is(m_in[end], kInValue))
                plain = false;
        }
    }
    if (plain)
        return {InputSpan(begin, end), end};
    return {DecodeValue(begin, end), end};
}

HtmlTokenizer::Span HtmlTokenizer::DecodeValue(std::size_t begin, std::size_t end) {
    Span span{static_cast<std::uint32_t>(m_scratch.size()), 0, true};
    for (std::size_t i = begin; i < end;) {
        if (m_in[i] == '&') {
            i += DecodeCharacterReference(m_in.substr(i, end - i), true, m_scratch);
        } else if (m_in[i] == '\0') {
            m_scratch.append(kReplacement);
            ++i;
        } else {
            m_scratch += m_in[i++];
        }
    }
    span.size = static_cast<std::uint32_t>(m_scratch.size() - span.begin);
    return span;
}

// Where the attribute name and value of a tag whose attributes are not kept end: nothing else
// of them matters.
std::size_t HtmlTokenizer::AttributeNameEnd(std::size_t begin) const {
    std::size_t end = begin + 1;  // the first byte belongs to the name, even '='
    while (end < m_in.size() && !Is(m_in[end], kEndsAttribute))
        ++end;
    return end;
}

std::size_t HtmlTokenizer::ValueEnd(std::size_t begin, char quote) const {
    if (quote != 0)
        return byte_scan::FindByte(m_in, begin, quote);
    std::size_t end = begin;
    while (end < m_in.size() && !Is(m_in[end], kEndsUnquoted))
        ++end;
    return end;
}

// Inlined: between attributes there is mostly one blank or none, less work than a call.
[[gnu::always_inline]] inline std::size_t HtmlTokenizer::SkipSpaces(std::size_t pos) const {
    while (pos < m_in.size() && IsSpace(m_in[pos]))
        ++pos;
    return pos;
}

// From '<' of a tag whose name starts with a letter. A tag that the page ends in is dropped.
bool HtmlTokenizer::ReadTag(std::size_t open, bool endTag) {
    const Read name = ReadName(open + (endTag ? 2 : 1), kEndsName);
    std::size_t pos = name.end;
    const HtmlTag tag = name.span.scratch ? HtmlTagOf(View(name.span))
                                          : HtmlTagAt(m_in, name.span.begin, name.span.size);
    const bool keep = !endTag && m_keepAttributes.Has(tag);
    m_spans.clear();
    bool selfClosing = false;
    std::size_t items = 1;
    if (!endTag && m_itemsLeft == 0) {
        m_overBudget = true;
        return false;
    }
    for (;;) {
        pos = SkipSpaces(pos);
        if (pos >= m_in.size()) {
            m_pos = m_in.size();
            return false;
        }
        const char c = m_in[pos];
        if (c == '>') {
            ++pos;
            break;
        }
        if (c == '/') {
            ++pos;
            if (pos < m_in.size() && m_in[pos] == '>') {
                selfClosing = true;
                ++pos;
                break;
            }
            continue;
        }
        Span attributeName{};
        if (keep) {
            const Read read = ReadName(pos, kEndsAttribute);
            attributeName = read.span;
            pos = read.end;
        } else {
            pos = AttributeNameEnd(pos);
        }
        pos = SkipSpaces(pos);
        Span value{};
        if (pos < m_in.size() && m_in[pos] == '=') {
            pos = SkipSpaces(pos + 1);
            char quote = 0;
            if (pos < m_in.size() && (m_in[pos] == '"' || m_in[pos] == '\''))
                quote = m_in[pos++];
            if (quote != 0 || (pos < m_in.size() && m_in[pos] != '>')) {
                if (keep) {
                    const Read read = ReadValue(pos, quote);
                    value = read.span;
                    pos = read.end;
                } else {
                    pos = ValueEnd(pos, quote);
                }
                if (quote != 0 && pos < m_in.size())
                    ++pos;  // the closing quote
            }
        }
        if (endTag)
            continue;
        if (++items > m_itemsLeft) {
            m_overBudget = true;
            return false;
        }
        if (keep)
            m_spans.emplace_back(attributeName, value);
    }
    m_pos = pos;
    m_token.kind = endTag ? HtmlToken::Kind::EndTag : HtmlToken::Kind::StartTag;
    m_token.name = View(name.span);
    m_token.tag = tag;
    m_token.selfClosing = selfClosing;
    if (!endTag) {
        m_itemsLeft -= items;
        m_token.attributes.reserve(m_spans.size());
        for (const auto& [attributeName, value] : m_spans)
            m_token.attributes.push_back({View(attributeName), View(value)});
    }
    return true;
}

bool HtmlTokenizer::IsAppropriateEndTag(std::size_t at) const {
    return m_in.compare(at, 2, "</") == 0 && StartsWithNoCase(m_in, at + 2, m_rawTextTag) &&
           EndsTagName(m_in, at + 2 + m_rawTextTag.size());
}

std::size_t HtmlTokenizer::EndTagAhead(std::size_t from) const {
    for (;;) {
        const std::size_t at = m_in.find("</", from);
        if (at == std::string_view::npos)
            return m_in.size();
        if (IsAppropriateEndTag(at))
            return at;
        from = at + 1;
    }
}

// Where the script's text ends: at its end tag, which inside "<!--" ... "-->" does not count
// once "<script" has opened a nested escape ("double escaped" text).
std::size_t HtmlTokenizer::ScriptDataEnd(std::size_t pos) const {
    enum class Escape { None, Escaped, DoubleEscaped } escape = Escape::None;
    while (pos < m_in.size()) {
        if (escape == Escape::None) {
            const std::size_t at = m_in.find('<', pos);
            if (at == std::string_view::npos)
                return m_in.size();
            if (IsAppropriateEndTag(at))
                return at;
            if (m_in.compare(at, 4, "<!--") == 0) {
                escape = Escape::Escaped;
                pos = at + 2;  // its dashes may be the start of "-->" already
            } else {
                pos = at + 1;
            }
            continue;
        }
        std::size_t at = pos;
        while (at < m_in.size() && m_in[at] != '<' && m_in[at] != '-')
            ++at;
        if (at >= m_in.size())
            return m_in.size();
        if (m_in[at] == '-') {
            if (m_in.compare(at, 3, "-->") == 0) {
                escape = Escape::None;
                pos = at + 3;
            } else {
                pos = at + 1;
            }
            continue;
        }
        if (escape == Escape::Escaped) {
            if (IsAppropriateEndTag(at))
                return at;
            if (StartsWithNoCase(m_in, at + 1, "script") && EndsTagName(m_in, at + 7)) {
                escape = Escape::DoubleEscaped;
                pos = at + 7;
                continue;
            }
        } else if (m_in.compare(at, 2, "</") == 0 && StartsWithNoCase(m_in, at + 2, "script") &&
                   EndsTagName(m_in, at + 8)) {
            escape = Escape::Escaped;
            pos = at + 8;
            continue;
        }
        pos = at + 1;
    }
    return m_in.size();
}

void HtmlTokenizer::ReadRawText() {
    const HtmlTextState state = m_state;
    m_state = HtmlTextState::Data;  // what follows the text is the end tag, read as data
    std::size_t end = m_in.size();
    if (state == HtmlTextState::ScriptData)
        end = ScriptDataEnd(m_pos);
    else if (state != HtmlTextState::Plaintext)
        end = EndTagAhead(m_pos);
    if (state == HtmlTextState::Plaintext)
        m_state = HtmlTextState::Plaintext;  // never ends
    const std::string_view text = m_in.substr(m_pos, end - m_pos);
    m_pos = end;
    const bool references = state == HtmlTextState::Rcdata;
    if (text.find('\0') == std::string_view::npos &&
        (!references || text.find('&') == std::string_view::npos)) {
        EmitText(text);
        return;
    }
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\0') {
            m_scratch.append(kReplacement);
            ++i;
        } else if (references && text[i] == '&') {
            i += DecodeCharacterReference(text.substr(i), false, m_scratch);
        } else {
            m_scratch += text[i++];
        }
    }
    EmitText(m_scratch);
}
