#include "platform/PageWalkTree.h"

#include <algorithm>

#include "platform/ByteScan.h"
#include "platform/SrcsetCandidates.h"

namespace {

// Deeper svg or math content, deeper nested tables and deeper markup moved out of a table
// are walked as if their elements were not opened; no real page nests that deep, and the
// stacks stay bounded.
constexpr std::size_t kMaxForeignDepth = 1024;
constexpr std::size_t kMaxTableDepth = 1024;
constexpr std::size_t kMaxFosteredDepth = 1024;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool AllSpace(std::string_view text) {
    for (const char c : text) {
        if (!IsSpace(c))
            return false;
    }
    return true;
}

bool EqualsNoCase(std::string_view text, std::string_view lowerWord) {
    if (text.size() != lowerWord.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c =
            (text[i] >= 'A' && text[i] <= 'Z') ? static_cast<char>(text[i] + 32) : text[i];
        if (c != lowerWord[i])
            return false;
    }
    return true;
}

bool IsTablePart(HtmlTag tag) {
    switch (tag) {
        case HtmlTag::Caption:
        case HtmlTag::Table:
        case HtmlTag::Tbody:
        case HtmlTag::Tfoot:
        case HtmlTag::Thead:
        case HtmlTag::Tr:
        case HtmlTag::Td:
        case HtmlTag::Th:
            return true;
        default:
            return false;
    }
}

bool IsHiddenInput(const HtmlToken& token) {
    if (token.tag != HtmlTag::Input)
        return false;
    const std::string_view* type = token.Attribute("type");
    return type != nullptr && EqualsNoCase(*type, "hidden");
}

}  // namespace

namespace {

// Room for the document's events and references made at once, from the size of the page, so
// that the lists do not grow (and move) a dozen times on the way: real pages take about one
// event per 16 bytes with their text, and a reference per few hundred bytes. A guess too small
// only costs the growth; too large is capped.
constexpr std::size_t kBytesPerEvent = 16;
constexpr std::size_t kBytesPerReference = 256;
constexpr std::size_t kMaxReservedItems = 1 << 16;

std::size_t ReservedItems(std::string_view input, std::size_t bytesPerItem) {
    return std::min(input.size() / bytesPerItem, kMaxReservedItems);
}

}  // namespace

PageWalkTree::PageWalkTree(HtmlTokenizer& tokenizer, std::string_view input, bool keepText,
                           bool responsivePictures)
    : m_tokenizer(tokenizer),
      m_input(input),
      m_keepText(keepText),
      m_responsivePictures(responsivePictures) {
    m_lists[0].reserve(ReservedItems(input, keepText ? kBytesPerEvent : kBytesPerReference));
    m_references.reserve(ReservedItems(input, kBytesPerReference));
}

std::uint32_t PageWalkTree::Target() const {
    if (m_tables.empty())
        return 0;
    const Table& table = m_tables.back();
    return m_fosterNow || !table.fostered.empty() ? table.foster : table.home;
}

// Consecutive text joins the event before it, so that a page of references takes one event
// per run of text, not one per reference.
void PageWalkTree::EmitText(std::string_view text) {
    if (text.empty() || !m_keepText)
        return;
    m_textBytes += text.size();
    std::vector<Event>& list = m_lists[Target()];
    Event* last = list.empty() ? nullptr : &list.back();
    if (last != nullptr && last->kind == Event::OwnText &&
        last->begin + last->size == m_ownText.size()) {
        m_ownText.append(text);
        last->size += static_cast<std::uint32_t>(text.size());
        return;
    }
    const bool inInput = text.data() >= m_input.data() &&
                         text.data() + text.size() <= m_input.data() + m_input.size();
    if (inInput) {
        const auto begin = static_cast<std::uint32_t>(text.data() - m_input.data());
        if (last != nullptr && last->kind == Event::InputText && last->begin + last->size == begin)
            last->size += static_cast<std::uint32_t>(text.size());
        else
            list.push_back({Event::InputText, begin, static_cast<std::uint32_t>(text.size())});
        return;
    }
    list.push_back({Event::OwnText, static_cast<std::uint32_t>(m_ownText.size()),
                    static_cast<std::uint32_t>(text.size())});
    m_ownText.append(text);
}

void PageWalkTree::EmitBreak() {
    if (!m_keepText)
        return;
    std::vector<Event>& list = m_lists[Target()];
    if (list.empty() || list.back().kind != Event::Break)
        list.push_back({Event::Break, 0, 0});
}

void PageWalkTree::EmitElement(PageElementKind kind, const std::string_view* reference) {
    if (reference == nullptr)
        return;
    m_lists[Target()].push_back(
        {Event::Element, static_cast<std::uint32_t>(m_references.size()), 0});
    // A value that the tokenizer did not have to decode is a view of the input: it is kept as
    // its place there. A decoded one lives only until the next token and is copied.
    const auto size = static_cast<std::uint32_t>(reference->size());
    const bool inInput = reference->data() >= m_input.data() &&
                         reference->data() + reference->size() <= m_input.data() + m_input.size();
    if (inInput) {
        m_references.push_back(
            {kind, false, static_cast<std::uint32_t>(reference->data() - m_input.data()), size});
        return;
    }
    m_references.push_back({kind, true, static_cast<std::uint32_t>(m_ownReferences.size()), size});
    m_ownReferences.append(*reference);
}

void PageWalkTree::EmitPictures(const HtmlToken& token, bool withSrc) {
    // The URLs of one element, each once, in this order: src (unless a lazy-loading
    // attribute says that it is only a placeholder), the lazy ones, then the biggest
    // candidates of srcset and data-srcset. Empty lazy values count as absent.
    std::array<std::string_view, 6> urls{};
    std::size_t count = 0;
    const auto add = [&](std::optional<std::string_view> url) {
        if (!url || std::find(urls.begin(), urls.begin() + count, *url) != urls.begin() + count)
            return;
        urls[count++] = *url;
    };
    const auto present = [&token](std::string_view name) -> std::optional<std::string_view> {
        const std::string_view* value = token.Attribute(name);
        if (value == nullptr || AllSpace(*value))
            return std::nullopt;
        return *value;
    };
    const auto best = [&present](std::string_view name) -> std::optional<std::string_view> {
        const std::optional<std::string_view> value = present(name);
        return value ? BestSrcsetUrl(*value) : std::nullopt;
    };
    const std::optional<std::string_view> lazy[] = {present("data-src"), present("data-original"),
                                                    present("data-lazy-src")};
    const std::optional<std::string_view> lazySrcset = present("data-srcset");
    const bool anyLazy = lazy[0] || lazy[1] || lazy[2] || lazySrcset;
    if (withSrc && !anyLazy) {
        if (const std::string_view* src = token.Attribute("src"))
            add(*src);
    }
    for (const std::optional<std::string_view>& url : lazy)
        add(url);
    add(best("srcset"));
    if (lazySrcset)
        add(BestSrcsetUrl(*lazySrcset));
    for (std::size_t i = 0; i < count; ++i)
        EmitElement(PageElementKind::Image, &urls[i]);
}

std::string_view PageWalkTree::ReferenceText(const Reference& reference) const {
    const std::string_view from = reference.own ? std::string_view(m_ownReferences) : m_input;
    return from.substr(reference.begin, reference.size);
}

namespace {

// Builds the page text as a browser renders it for innerText: runs of white space become
// one blank, block boundaries become line breaks.
class TextBuilder {
  public:
    explicit TextBuilder(std::size_t capacity) { m_text.reserve(capacity); }

    // A blank is written at once as ' ', the first of a run only and never at the start of a
    // line, and taken back when a line break or the end follows instead of a word: the same
    // text as holding it until the next word, but without a decision per byte, which text of
    // short words (a manual's prose) would mispredict at every word.
    void Append(std::string_view text) {
        const std::size_t size = m_text.size();
        m_text.resize(size + text.size());
        char* const begin = m_text.data();
        // A blank is left out at the start of the text or of a line, or after a blank.
        bool afterBlank = size == 0 || begin[size - 1] == '\n' || begin[size - 1] == ' ';
        char* const end = byte_scan::CollapseBlanks(text, begin + size, afterBlank);
        m_text.resize(static_cast<std::size_t>(end - begin));
    }
    void Break() {
        DropTrailingBlank();
        if (!m_text.empty() && m_text.back() != '\n')
            m_text += '\n';
    }
    std::string Take() {
        DropTrailingBlank();
        while (!m_text.empty() && m_text.back() == '\n')
            m_text.pop_back();
        return std::move(m_text);
    }

  private:
    void DropTrailingBlank() {
        if (!m_text.empty() && m_text.back() == ' ')
            m_text.pop_back();
    }

    std::string m_text;
};

}  // namespace

PageWalkTree::Result PageWalkTree::Finish() {
    Result result;
    result.references.reserve(m_references.size());
    TextBuilder text(m_keepText ? m_textBytes : 0);
    struct Position {
        std::uint32_t list;
        std::size_t next;
    };
    std::vector<Position> stack{{0, 0}};
    while (!stack.empty()) {
        Position& at = stack.back();
        const std::vector<Event>& list = m_lists[at.list];
        if (at.next == list.size()) {
            stack.pop_back();
            continue;
        }
        const Event& event = list[at.next++];
        switch (event.kind) {
            case Event::InputText:
                text.Append(m_input.substr(event.begin, event.size));
                break;
            case Event::OwnText:
                text.Append(std::string_view(m_ownText).substr(event.begin, event.size));
                break;
            case Event::Break:
                text.Break();
                break;
            case Event::Element:
                result.references.push_back(
                    {m_references[event.begin].kind, ReferenceText(m_references[event.begin])});
                break;
            case Event::List:
                stack.push_back({event.begin, 0});
                break;
        }
    }
    result.text = text.Take();
    return result;
}

void PageWalkTree::Take(const HtmlToken& token) {
    switch (token.kind) {
        case HtmlToken::Kind::StartTag:
            m_rawText = m_rawTextHidden = false;
            StartTag(token);
            break;
        case HtmlToken::Kind::EndTag:
            EndTag(token);
            break;
        case HtmlToken::Kind::Text:
            Text(token.text);
            break;
        case HtmlToken::Kind::End:
            break;
    }
    m_fosterNow = false;
    m_tokenizer.SetForeignContent(!m_foreign.empty() && m_foreign.back().space != Space::Html);
}

void PageWalkTree::SwitchText(HtmlTag element, HtmlTextState state, bool hidden) {
    m_tokenizer.SwitchTo(state);
    m_rawTextElement = element;
    m_rawText = true;
    m_rawTextHidden = hidden;
}

// Elements of names not in HtmlTag count as one name, as gumbo's tree builder matches
// their end tags (any unknown end tag closes the nearest unknown element).
void PageWalkTree::Open(HtmlTag tag) {
    if (!IsVoidElement(tag))
        ++m_open[static_cast<std::size_t>(tag)];
}

bool PageWalkTree::CloseOpen(HtmlTag tag) {
    std::uint32_t& open = m_open[static_cast<std::size_t>(tag)];
    if (open == 0)
        return false;
    --open;
    return true;
}

bool PageWalkTree::TableOpen() const {
    return m_open[static_cast<std::size_t>(HtmlTag::Table)] > 0;
}

void PageWalkTree::StartBody(bool framesetStillPossible) {
    m_phase = Phase::InBody;
    m_bodyEvents = m_lists[0].size();
    if (!framesetStillPossible)
        m_framesetOk = false;
}

// Whether the start tag goes by the HTML rules: outside svg and math, and at their
// integration points.
bool PageWalkTree::TakesAsHtml(const HtmlToken& token) const {
    if (m_foreign.empty())
        return true;
    const Node& current = m_foreign.back();
    if (current.space == Space::Html || current.htmlIntegration)
        return true;
    if (current.textIntegration && token.tag != HtmlTag::Mglyph && token.tag != HtmlTag::Malignmark)
        return true;
    return current.space == Space::MathMl && current.tag == HtmlTag::AnnotationXml &&
           token.tag == HtmlTag::Svg;
}

void PageWalkTree::StartTag(const HtmlToken& token) {
    if (TakesAsHtml(token)) {
        HtmlStartTag(token);
        return;
    }
    const bool breakout = BreaksOutOfForeignContent(token.tag) ||
                          (token.tag == HtmlTag::Font && (token.Attribute("color") != nullptr ||
                                                          token.Attribute("face") != nullptr ||
                                                          token.Attribute("size") != nullptr));
    if (!breakout) {
        ForeignStartTag(token);
        return;
    }
    while (!m_foreign.empty() && m_foreign.back().space != Space::Html &&
           !m_foreign.back().htmlIntegration && !m_foreign.back().textIntegration) {
        m_foreign.pop_back();
    }
    StartTag(token);
}

void PageWalkTree::PushForeign(const HtmlToken& token, Space space) {
    if (m_foreign.size() >= kMaxForeignDepth)
        return;
    Node node{space, token.tag, std::string(token.name)};
    if (space == Space::Svg) {
        node.htmlIntegration = token.tag == HtmlTag::ForeignObject || token.tag == HtmlTag::Desc ||
                               token.tag == HtmlTag::Title;
    } else if (space == Space::MathMl) {
        node.textIntegration = token.tag == HtmlTag::Mi || token.tag == HtmlTag::Mo ||
                               token.tag == HtmlTag::Mn || token.tag == HtmlTag::Ms ||
                               token.tag == HtmlTag::Mtext;
        if (token.tag == HtmlTag::AnnotationXml) {
            const std::string_view* encoding = token.Attribute("encoding");
            node.htmlIntegration =
                encoding != nullptr && (EqualsNoCase(*encoding, "text/html") ||
                                        EqualsNoCase(*encoding, "application/xhtml+xml"));
        }
    }
    m_foreign.push_back(std::move(node));
}

void PageWalkTree::ForeignStartTag(const HtmlToken& token) {
    if (!token.selfClosing)
        PushForeign(token, m_foreign.back().space);
}

void PageWalkTree::HtmlStartTag(const HtmlToken& token) {
    const HtmlTag tag = token.tag;
    if (m_templateDepth > 0) {
        // Template contents are no part of the document: only their structure is followed.
        if (tag == HtmlTag::Template)
            ++m_templateDepth;
    } else {
        switch (m_phase) {
            case Phase::InFrameset:
                if (tag == HtmlTag::Frameset)
                    ++m_framesetDepth;
                else if (tag == HtmlTag::Frame)
                    EmitElement(PageElementKind::Frame, token.Attribute("src"));
                else if (tag == HtmlTag::Noframes)
                    SwitchText(tag, HtmlTextState::RawText, false);
                return;
            case Phase::AfterFrameset:
                if (tag == HtmlTag::Noframes)
                    SwitchText(tag, HtmlTextState::RawText, false);
                return;
            case Phase::BeforeBody:
                if (tag == HtmlTag::Frameset) {
                    m_phase = Phase::InFrameset;
                    m_framesetDepth = 1;
                    return;
                }
                if (tag == HtmlTag::Body) {
                    StartBody(false);
                    return;
                }
                if (!BelongsToHead(tag))
                    StartBody(true);
                break;
            case Phase::InBody:
                break;
        }
        if (m_inSelect) {
            switch (tag) {
                case HtmlTag::Option:
                case HtmlTag::Optgroup:
                case HtmlTag::Script:
                case HtmlTag::Template:
                    break;
                case HtmlTag::Select:
                    CloseSelect();
                    return;
                case HtmlTag::Input:
                case HtmlTag::Keygen:
                case HtmlTag::Textarea:
                    CloseSelect();
                    break;
                default:
                    if (IsTablePart(tag) && TableOpen()) {
                        CloseSelect();
                        break;
                    }
                    return;
            }
        }
        if (m_phase == Phase::InBody) {
            if (tag == HtmlTag::Frameset) {
                if (!m_framesetOk || !m_foreign.empty())
                    return;
                // The body so far is dropped for the frameset.
                m_lists[0].resize(m_bodyEvents);
                if (m_baseInBody)
                    m_baseHref.reset();
                m_phase = Phase::InFrameset;
                m_framesetDepth = 1;
                return;
            }
            if (tag == HtmlTag::Body) {
                m_framesetOk = false;
                return;
            }
            if (tag == HtmlTag::Frame || tag == HtmlTag::Head || tag == HtmlTag::Html)
                return;
        }
        if (!TableStartTag(token))
            return;
        if (EndsFramesetChance(tag) && !IsHiddenInput(token))
            m_framesetOk = false;
        if (BreaksTextLine(tag))
            EmitBreak();
        switch (tag) {
            case HtmlTag::A:
                EmitElement(PageElementKind::Anchor, token.Attribute("href"));
                break;
            case HtmlTag::Img:
            case HtmlTag::Image:
                if (m_responsivePictures)
                    EmitPictures(token, true);
                else
                    EmitElement(PageElementKind::Image, token.Attribute("src"));
                break;
            case HtmlTag::Source:
                if (m_responsivePictures)
                    EmitPictures(token, false);
                break;
            case HtmlTag::Iframe:
                EmitElement(PageElementKind::Frame, token.Attribute("src"));
                break;
            case HtmlTag::Base:
                if (!m_baseHref) {
                    if (const std::string_view* href = token.Attribute("href")) {
                        m_baseHref.emplace(*href);
                        m_baseInBody = m_phase == Phase::InBody;
                    }
                }
                break;
            case HtmlTag::Select:
                m_inSelect = true;
                break;
            case HtmlTag::Template:
                ++m_templateDepth;
                break;
            default:
                break;
        }
    }
    switch (tag) {
        case HtmlTag::Svg:
        case HtmlTag::Math:
            if (!token.selfClosing)
                PushForeign(token, tag == HtmlTag::Svg ? Space::Svg : Space::MathMl);
            return;
        case HtmlTag::Script:
            SwitchText(tag, HtmlTextState::ScriptData, true);
            break;
        case HtmlTag::Style:
            SwitchText(tag, HtmlTextState::RawText, true);
            break;
        case HtmlTag::Xmp:
        case HtmlTag::Iframe:
        case HtmlTag::Noembed:
        case HtmlTag::Noframes:
            SwitchText(tag, HtmlTextState::RawText, false);
            break;
        case HtmlTag::Title:
        case HtmlTag::Textarea:
            SwitchText(tag, HtmlTextState::Rcdata, false);
            break;
        case HtmlTag::Plaintext:
            SwitchText(tag, HtmlTextState::Plaintext, false);
            break;
        default:
            break;
    }
    if (!m_foreign.empty() && !IsVoidElement(tag) && m_foreign.size() < kMaxForeignDepth)
        m_foreign.push_back(Node{Space::Html, tag, std::string(token.name)});
    if (m_templateDepth == 0)
        Open(tag);
}

void PageWalkTree::EndTag(const HtmlToken& token) {
    if (m_rawText && token.tag == m_rawTextElement) {
        // The end of a script, style, title, ... in whichever part of the page it stood.
        m_rawText = m_rawTextHidden = false;
        if (!m_foreign.empty() && m_foreign.back().space == Space::Html &&
            m_foreign.back().tag == token.tag)
            m_foreign.pop_back();
        if (CloseOpen(token.tag) && BreaksTextLine(token.tag))
            EmitBreak();
        if (!m_tables.empty() && !m_tables.back().fostered.empty() &&
            m_tables.back().fostered.back() == token.tag)
            m_tables.back().fostered.pop_back();
        return;
    }
    m_rawText = m_rawTextHidden = false;
    if (m_foreign.empty() || m_foreign.back().space == Space::Html) {
        HtmlEndTag(token);
        return;
    }
    // svg or math content: the nearest open element of that name closes, unless an HTML
    // element comes first, whose rules then take the end tag.
    for (std::size_t i = m_foreign.size(); i > 0; --i) {
        const Node& node = m_foreign[i - 1];
        if (node.space == Space::Html) {
            HtmlEndTag(token);
            return;
        }
        if (node.name == token.name) {
            m_foreign.resize(i - 1);
            return;
        }
    }
    HtmlEndTag(token);
}

void PageWalkTree::HtmlEndTag(const HtmlToken& token) {
    const HtmlTag tag = token.tag;
    if (!m_foreign.empty()) {
        // The HTML element of that name closes, with all svg or math content opened inside
        // it, unless an integration point comes first: those are never closed from inside.
        std::size_t i = m_foreign.size();
        for (; i > 0; --i) {
            const Node& node = m_foreign[i - 1];
            if (node.space == Space::Html && node.name == token.name)
                break;
            if (node.htmlIntegration || node.textIntegration) {
                if (tag == HtmlTag::P || tag == HtmlTag::Br)
                    EmitBreak();
                return;
            }
        }
        if (i == 0 && m_open[static_cast<std::size_t>(tag)] == 0)
            return;  // the HTML element outside is not open either
        m_foreign.resize(i == 0 ? 0 : i - 1);
    }
    if (m_templateDepth > 0) {
        if (tag == HtmlTag::Template && --m_templateDepth == 0)
            m_foreign.clear();
        return;
    }
    switch (m_phase) {
        case Phase::InFrameset:
            if (tag == HtmlTag::Frameset && --m_framesetDepth == 0)
                m_phase = Phase::AfterFrameset;
            return;
        case Phase::AfterFrameset:
            return;
        case Phase::BeforeBody:
            if (tag == HtmlTag::Br || tag == HtmlTag::Body || tag == HtmlTag::Html)
                StartBody(true);
            else
                return;
            break;
        case Phase::InBody:
            break;
    }
    if (m_inSelect) {
        if (tag == HtmlTag::Select || (IsTablePart(tag) && TableOpen())) {
            CloseSelect();
            if (tag == HtmlTag::Select)
                return;
        } else if (tag != HtmlTag::Option && tag != HtmlTag::Optgroup) {
            return;
        }
    }
    if (!TableEndTag(tag))
        return;
    if (tag == HtmlTag::Br) {
        m_framesetOk = false;
        EmitBreak();
        return;
    }
    const bool closed = CloseOpen(tag);
    if (tag == HtmlTag::P || (closed && BreaksTextLine(tag)))
        EmitBreak();
}

void PageWalkTree::Text(std::string_view text) {
    if (m_templateDepth > 0 || m_rawTextHidden)
        return;
    if (m_phase == Phase::InFrameset || m_phase == Phase::AfterFrameset) {
        if (m_rawText)
            EmitText(text);  // noframes
        return;
    }
    // Text outside raw text decides whether the body has begun, whether a frameset can
    // still come and whether the text moves before a table; once all of that is settled, it
    // need not be looked at.
    const bool settled = m_phase == Phase::InBody && !m_framesetOk &&
                         (m_tables.empty() || !m_foreign.empty() || m_tables.back().inCell);
    if (!m_rawText && !settled && !AllSpace(text)) {
        if (m_phase == Phase::BeforeBody)
            StartBody(true);
        m_framesetOk = false;
        // Text in a table outside its cells moves before the table.
        if (!m_tables.empty() && m_foreign.empty() && !m_tables.back().inCell)
            m_fosterNow = true;
    }
    EmitText(text);
}

void PageWalkTree::CloseSelect() {
    m_inSelect = false;
    CloseOpen(HtmlTag::Select);
    if (m_open[static_cast<std::size_t>(HtmlTag::Option)] > 0)
        EmitBreak();  // the option open in it ends with it
    m_open[static_cast<std::size_t>(HtmlTag::Option)] = 0;
    m_open[static_cast<std::size_t>(HtmlTag::Optgroup)] = 0;
    if (!m_tables.empty()) {
        std::vector<HtmlTag>& fostered = m_tables.back().fostered;
        for (std::size_t i = fostered.size(); i > 0; --i) {
            if (fostered[i - 1] == HtmlTag::Select) {
                fostered.resize(i - 1);
                break;
            }
        }
    }
}

void PageWalkTree::PushTable() {
    if (m_tables.size() >= kMaxTableDepth) {
        ++m_untrackedTables;
        return;
    }
    const std::uint32_t home = Target();
    const auto foster = static_cast<std::uint32_t>(m_lists.size());
    m_lists.emplace_back();
    m_lists[home].push_back({Event::List, foster, 0});
    m_tables.push_back({home, foster, false, {}});
}

// A start tag in the body while a table is open: cells, rows and the markup that moves before
// the table. False when the tag is dropped.
bool PageWalkTree::TableStartTag(const HtmlToken& token) {
    const HtmlTag tag = token.tag;
    if (!m_foreign.empty())
        return true;
    const bool tablePart = IsTablePart(tag) || tag == HtmlTag::Col || tag == HtmlTag::Colgroup;
    if (m_tables.empty()) {
        if (tag == HtmlTag::Table)
            PushTable();
        return !tablePart || tag == HtmlTag::Table || m_untrackedTables > 0;
    }
    Table& table = m_tables.back();
    if (table.inCell) {
        if (tag == HtmlTag::Table) {
            PushTable();
            return true;
        }
        if (!tablePart || tag == HtmlTag::Td || tag == HtmlTag::Th)
            return true;
        table.inCell = false;  // a row or a caption ends the cell
    }
    switch (tag) {
        case HtmlTag::Caption:
        case HtmlTag::Td:
        case HtmlTag::Th:
            table.fostered.clear();
            table.inCell = true;
            return true;
        case HtmlTag::Tr:
        case HtmlTag::Tbody:
        case HtmlTag::Thead:
        case HtmlTag::Tfoot:
        case HtmlTag::Col:
        case HtmlTag::Colgroup:
            table.fostered.clear();
            return true;
        case HtmlTag::Table:
            // A table start in a table ends that table and begins the next.
            CloseOpen(HtmlTag::Table);
            EmitBreak();
            m_tables.pop_back();
            PushTable();
            return true;
        case HtmlTag::Style:
        case HtmlTag::Script:
        case HtmlTag::Template:
        case HtmlTag::Form:
            return true;
        default:
            break;
    }
    if (table.fostered.empty() && IsHiddenInput(token))
        return true;
    if (table.fostered.empty())
        m_fosterNow = true;
    if (!IsVoidElement(tag) && table.fostered.size() < kMaxFosteredDepth)
        table.fostered.push_back(tag);
    return true;
}

// An end tag in the body while a table is open. False when the tag is dropped.
bool PageWalkTree::TableEndTag(HtmlTag tag) {
    if (!m_foreign.empty())
        return true;
    if (tag == HtmlTag::Table && m_untrackedTables > 0) {
        --m_untrackedTables;
        return true;
    }
    if (m_tables.empty())
        return true;
    Table& table = m_tables.back();
    if (table.inCell) {
        switch (tag) {
            case HtmlTag::Td:
            case HtmlTag::Th:
            case HtmlTag::Caption:
            case HtmlTag::Tr:
            case HtmlTag::Tbody:
            case HtmlTag::Thead:
            case HtmlTag::Tfoot:
                table.inCell = false;
                return true;
            case HtmlTag::Table:
                m_tables.pop_back();
                return true;
            default:
                return true;
        }
    }
    switch (tag) {
        case HtmlTag::Table:
            m_tables.pop_back();
            return true;
        case HtmlTag::Tr:
        case HtmlTag::Tbody:
        case HtmlTag::Thead:
        case HtmlTag::Tfoot:
            table.fostered.clear();
            return true;
        case HtmlTag::Body:
        case HtmlTag::Caption:
        case HtmlTag::Col:
        case HtmlTag::Colgroup:
        case HtmlTag::Html:
        case HtmlTag::Td:
        case HtmlTag::Th:
            return false;
        default:
            break;
    }
    // Markup before the table: the end tag closes an element that moved there, or moves
    // itself (an end tag </p> makes an empty paragraph).
    m_fosterNow = true;
    for (std::size_t i = table.fostered.size(); i > 0; --i) {
        if (table.fostered[i - 1] == tag) {
            table.fostered.resize(i - 1);
            return true;
        }
    }
    return tag == HtmlTag::P || tag == HtmlTag::Br;  // elements outside the table stay open
}
