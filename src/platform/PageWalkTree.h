// The part of HTML5 tree construction that decides which URLs and which text a page has,
// fed token by token without building the tree: template contents are no part of the
// document, svg and math content hold no HTML elements except at integration points, a
// select takes only its options, frames count only in a frameset, which a page can start only
// before its body has content, and the first <base href> outside templates is the page's base.
// It also picks the tokenizer's text state after each start tag, as the tree builder does.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/HtmlTokenizer.h"
#include "platform/PageWalk.h"
#include "platform/PageWalkText.h"

struct PageReference {
    PageElementKind kind;
    std::string reference;  // the attribute value as written (references decoded)
};

class PageWalkTree {
  public:
    explicit PageWalkTree(HtmlTokenizer& tokenizer) : m_tokenizer(tokenizer) {}

    void Take(const HtmlToken& token);

    std::vector<PageReference>& references() { return m_references; }
    const std::optional<std::string>& baseHref() const { return m_baseHref; }
    PageWalkText& text() { return m_text; }

  private:
    enum class Phase { BeforeBody, InBody, InFrameset, AfterFrameset };
    enum class Space : std::uint8_t { Html, Svg, MathMl };
    // An open element of svg or math content, or an HTML element inside one of their
    // integration points; the HTML elements outside are not tracked one by one.
    struct Node {
        Space space;
        HtmlTag tag;
        std::string name;
        bool htmlIntegration = false;  // svg foreignObject, desc, title; some annotation-xml
        bool textIntegration = false;  // MathML mi, mo, mn, ms, mtext
    };

    void StartTag(const HtmlToken& token);
    void HtmlStartTag(const HtmlToken& token);
    void ForeignStartTag(const HtmlToken& token);
    void EndTag(const HtmlToken& token);
    void HtmlEndTag(const HtmlToken& token);
    void Text(std::string_view text);
    bool TakesAsHtml(const HtmlToken& token) const;
    void StartBody(bool framesetStillPossible);
    void Record(PageElementKind kind, const std::string_view* reference);
    void PushForeign(const HtmlToken& token, Space space);
    void Open(HtmlTag tag);
    bool CloseOpen(HtmlTag tag);
    void SwitchText(HtmlTag element, HtmlTextState state, bool hidden);
    bool TableOpen() const;

    HtmlTokenizer& m_tokenizer;
    std::vector<PageReference> m_references;
    std::optional<std::string> m_baseHref;
    PageWalkText m_text;

    Phase m_phase = Phase::BeforeBody;
    bool m_framesetOk = true;
    bool m_inSelect = false;
    bool m_rawText = false;        // the text being read is an element's raw text
    bool m_rawTextHidden = false;  // ... of a script or style
    HtmlTag m_rawTextElement = HtmlTag::Other;
    bool m_baseInBody = false;
    std::size_t m_bodyReferences = 0;  // where the body began, to drop it for a frameset
    std::size_t m_bodyText = 0;
    std::size_t m_framesetDepth = 0;
    std::size_t m_templateDepth = 0;
    std::vector<Node> m_foreign;  // from the outermost svg or math element up
    std::array<std::uint32_t, static_cast<std::size_t>(HtmlTag::Count)> m_open{};
};
