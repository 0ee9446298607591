// The part of HTML5 tree construction that decides which URLs and which text a page has,
// fed token by token without building the tree: template contents are no part of the
// document, svg and math content hold no HTML elements except at integration points, a
// select takes only its options, frames count only in a frameset, which a page can start only
// before its body has content, markup that stands in a table outside its cells moves before
// the table, and the first <base href> outside templates is the page's base. It also picks
// the tokenizer's text state after each start tag, as the tree builder does.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/HtmlTokenizer.h"
#include "platform/PageElement.h"

struct PageReference {
    PageElementKind kind;
    // The attribute value as written (references decoded); views the input or the tree, and
    // stays valid as long as both do.
    std::string_view reference;
};

class PageWalkTree {
  public:
    // The start tags whose attributes the tree reads; the tokenizer may drop all others.
    static constexpr HtmlTagSet kTagsWithAttributes{
        HtmlTag::A,    HtmlTag::Img,   HtmlTag::Image, HtmlTag::Iframe,       HtmlTag::Frame,
        HtmlTag::Base, HtmlTag::Input, HtmlTag::Font,  HtmlTag::AnnotationXml};
    // ... and those it reads when it looks for responsive and lazy pictures as well.
    static constexpr HtmlTagSet kTagsWithAttributesForPictures{
        HtmlTag::A,    HtmlTag::Img,   HtmlTag::Image, HtmlTag::Iframe,        HtmlTag::Frame,
        HtmlTag::Base, HtmlTag::Input, HtmlTag::Font,  HtmlTag::AnnotationXml, HtmlTag::Source};

    // input: the text that the tokenizer reads; its views stay valid until Finish. Without
    // keepText only the references are kept, and the result's text stays empty. With
    // responsivePictures, srcset candidates and lazy-loading attributes are pictures too.
    PageWalkTree(HtmlTokenizer& tokenizer, std::string_view input, bool keepText = true,
                 bool responsivePictures = false);

    void Take(const HtmlToken& token);

    // The first <base href> of the document, when it has one.
    const std::optional<std::string>& baseHref() const { return m_baseHref; }

    // The result's references view the tree, which must outlive them.
    struct Result {
        std::vector<PageReference> references;  // in document order
        std::string text;
    };
    Result Finish();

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
    // What the page yields, in document order. The content that a table moves before itself
    // goes to a list of the table's own, which stands in the table's list where it begins.
    struct Event {
        enum Kind : std::uint8_t { InputText, OwnText, Break, Element, List };
        Kind kind;
        std::uint32_t begin;  // text: where it starts; Element: the reference; List: the list
        std::uint32_t size;
    };
    struct Table {
        std::uint32_t home;             // the list that the table stands in
        std::uint32_t foster;           // the list of what moves before it
        bool inCell = false;            // in a td, th or caption of this table
        std::vector<HtmlTag> fostered;  // the open elements that moved before it
    };

    void StartTag(const HtmlToken& token);
    void HtmlStartTag(const HtmlToken& token);
    void ForeignStartTag(const HtmlToken& token);
    void EndTag(const HtmlToken& token);
    void HtmlEndTag(const HtmlToken& token);
    void Text(std::string_view text);
    bool TakesAsHtml(const HtmlToken& token) const;
    bool TableStartTag(const HtmlToken& token);
    bool TableEndTag(HtmlTag tag);
    void PushTable();
    void StartBody(bool framesetStillPossible);
    void CloseSelect();
    void PushForeign(const HtmlToken& token, Space space);
    void Open(HtmlTag tag);
    bool CloseOpen(HtmlTag tag);
    void SwitchText(HtmlTag element, HtmlTextState state, bool hidden);
    bool TableOpen() const;

    std::uint32_t Target() const;
    void EmitText(std::string_view text);
    void EmitBreak();
    void EmitElement(PageElementKind kind, const std::string_view* reference);
    void EmitPictures(const HtmlToken& token, bool withSrc);
    struct Reference;
    std::string_view ReferenceText(const Reference& reference) const;

    HtmlTokenizer& m_tokenizer;
    std::string_view m_input;
    const bool m_keepText;
    const bool m_responsivePictures;
    // A reference as met: in the input, or (when decoding changed it) in m_ownReferences.
    struct Reference {
        PageElementKind kind;
        bool own;
        std::uint32_t begin;
        std::uint32_t size;
    };
    std::vector<Reference> m_references;  // in the order met
    std::string m_ownReferences;
    std::vector<std::vector<Event>> m_lists{1};  // [0]: the document
    std::string m_ownText;                       // decoded text that is not in the input
    std::size_t m_textBytes = 0;                 // all the text met, blanks and all
    std::optional<std::string> m_baseHref;

    Phase m_phase = Phase::BeforeBody;
    bool m_framesetOk = true;
    bool m_inSelect = false;
    bool m_rawText = false;        // the text being read is an element's raw text
    bool m_rawTextHidden = false;  // ... of a script or style
    HtmlTag m_rawTextElement = HtmlTag::Other;
    bool m_fosterNow = false;  // the token being taken moves before the current table
    bool m_baseInBody = false;
    std::size_t m_bodyEvents = 0;  // where the body began, to drop it for a frameset
    std::size_t m_framesetDepth = 0;
    std::size_t m_templateDepth = 0;
    std::size_t m_untrackedTables = 0;  // tables nested beyond the depth that is followed
    std::vector<Node> m_foreign;        // from the outermost svg or math element up
    std::vector<Table> m_tables;        // the open tables, outermost first
    std::array<std::uint32_t, static_cast<std::size_t>(HtmlTag::Count)> m_open{};
};
