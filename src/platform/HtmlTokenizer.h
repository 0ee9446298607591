// A streaming HTML5 tokenizer over UTF-8 text: start tags with their attributes, end tags and
// text, in document order, without building a tree. Comments, doctypes and bogus comments are
// read and dropped. Which text state follows a start tag (script, raw text, RCDATA, plaintext)
// is the tree builder's decision, as in HTML5: the caller switches after the start tag. The
// tokenizer counts start tags and attributes against a budget; the text ends, as if the page
// ended there, at the start tag with which the count passes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/HtmlTags.h"

struct HtmlAttribute {
    std::string_view name;   // lower case
    std::string_view value;  // character references decoded
};

struct HtmlToken {
    enum class Kind { StartTag, EndTag, Text, End };
    Kind kind = Kind::End;
    std::string_view name;  // tags: the lower-case name
    HtmlTag tag = HtmlTag::Other;
    bool selfClosing = false;
    std::vector<HtmlAttribute> attributes;  // start tags, in the order written, duplicates kept
    std::string_view text;                  // text: decoded characters

    // The value of the first attribute of that name (the one HTML5 keeps); null when absent.
    const std::string_view* Attribute(std::string_view attributeName) const;
};

// The text states that a start tag can switch to.
enum class HtmlTextState { Data, Rcdata, RawText, ScriptData, Plaintext };

class HtmlTokenizer {
  public:
    // keepAttributes: the start tags whose attributes the caller reads; the attributes of
    // every other tag are stepped over (and counted) without being decoded or kept.
    HtmlTokenizer(std::string_view utf8, std::size_t maxMarkupItems,
                  HtmlTagSet keepAttributes = HtmlTagSet::All());

    // The next token; the token's views stay valid until the next call. Text may come in
    // several tokens. After End, End again.
    const HtmlToken& Next();

    // After a start tag: read what follows in that text state, up to the end tag of the
    // element just started.
    void SwitchTo(HtmlTextState state);
    // Whether the tree builder's current node is svg or math content (CDATA sections count
    // there only).
    void SetForeignContent(bool foreign) { m_foreign = foreign; }
    // True once the page ended at the markup budget.
    bool OverBudget() const { return m_overBudget; }

  private:
    bool ReadMarkup();
    bool ReadTag(std::size_t open, bool endTag);
    void ReadRawText();
    void ReadDataText();
    bool ReadComment(std::size_t open);
    void SkipTo(char terminator);
    std::size_t ScriptDataEnd(std::size_t from) const;
    std::size_t EndTagAhead(std::size_t from) const;
    bool IsAppropriateEndTag(std::size_t at) const;
    void EmitText(std::string_view text);

    struct Span {
        std::uint32_t begin = 0;
        std::uint32_t size = 0;
        bool scratch = false;  // in m_scratch, else in the input
    };
    // A name or value read, and the position after it.
    struct Read {
        Span span;
        std::size_t end;
    };
    static Span InputSpan(std::size_t begin, std::size_t end) {
        return {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end - begin), false};
    }
    Read ReadName(std::size_t begin, std::uint8_t ends);
    Span CopyLowerName(std::size_t begin, std::size_t end);
    Read ReadValue(std::size_t begin, char quote);
    Span DecodeValue(std::size_t begin, std::size_t end);
    std::size_t AttributeNameEnd(std::size_t begin) const;
    std::size_t ValueEnd(std::size_t begin, char quote) const;
    std::size_t SkipSpaces(std::size_t pos) const;
    std::string_view View(const Span& span) const {
        return {(span.scratch ? m_scratch.data() : m_in.data()) + span.begin, span.size};
    }

    std::string_view m_in;
    std::size_t m_pos = 0;
    std::size_t m_itemsLeft;
    HtmlTagSet m_keepAttributes;
    HtmlTextState m_state = HtmlTextState::Data;
    std::string m_rawTextTag;  // the element whose end tag ends the raw text
    bool m_foreign = false;
    bool m_overBudget = false;
    HtmlToken m_token;
    std::string m_scratch;  // decoded names, values and text of the current token
    std::vector<std::pair<Span, Span>> m_spans;
};
