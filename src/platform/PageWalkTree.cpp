#include "platform/PageWalkTree.h"

namespace {

// Deeper svg or math content is walked as if its elements were not opened; no real page
// nests that deep, and the stack stays bounded.
constexpr std::size_t kMaxForeignDepth = 1024;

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

}  // namespace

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
    m_tokenizer.SetForeignContent(!m_foreign.empty() && m_foreign.back().space != Space::Html);
}

void PageWalkTree::Record(PageElementKind kind, const std::string_view* reference) {
    if (reference != nullptr)
        m_references.push_back({kind, std::string(*reference)});
}

void PageWalkTree::SwitchText(HtmlTag element, HtmlTextState state, bool hidden) {
    m_tokenizer.SwitchTo(state);
    m_rawTextElement = element;
    m_rawText = true;
    m_rawTextHidden = hidden;
}

void PageWalkTree::Open(HtmlTag tag) {
    if (tag != HtmlTag::Other && !IsVoidElement(tag))
        ++m_open[static_cast<std::size_t>(tag)];
}

bool PageWalkTree::CloseOpen(HtmlTag tag) {
    std::uint32_t& open = m_open[static_cast<std::size_t>(tag)];
    if (tag == HtmlTag::Other || open == 0)
        return false;
    --open;
    return true;
}

bool PageWalkTree::TableOpen() const {
    return m_open[static_cast<std::size_t>(HtmlTag::Table)] > 0;
}

void PageWalkTree::StartBody(bool framesetStillPossible) {
    m_phase = Phase::InBody;
    m_bodyReferences = m_references.size();
    m_bodyText = m_text.size();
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
                    Record(PageElementKind::Frame, token.Attribute("src"));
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
                    m_inSelect = false;
                    CloseOpen(HtmlTag::Select);
                    return;
                case HtmlTag::Input:
                case HtmlTag::Keygen:
                case HtmlTag::Textarea:
                    m_inSelect = false;
                    CloseOpen(HtmlTag::Select);
                    break;
                default:
                    if (IsTablePart(tag) && TableOpen()) {
                        m_inSelect = false;
                        CloseOpen(HtmlTag::Select);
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
                m_references.resize(m_bodyReferences);
                m_text.Truncate(m_bodyText);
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
        if (EndsFramesetChance(tag)) {
            const std::string_view* type = token.Attribute("type");
            if (tag != HtmlTag::Input || type == nullptr || !EqualsNoCase(*type, "hidden"))
                m_framesetOk = false;
        }
        if (BreaksTextLine(tag))
            m_text.Break();
        switch (tag) {
            case HtmlTag::A:
                Record(PageElementKind::Anchor, token.Attribute("href"));
                break;
            case HtmlTag::Img:
            case HtmlTag::Image:
                Record(PageElementKind::Image, token.Attribute("src"));
                break;
            case HtmlTag::Iframe:
                Record(PageElementKind::Frame, token.Attribute("src"));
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
            m_text.Break();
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
                    m_text.Break();
                return;
            }
        }
        if (i == 0 && (tag == HtmlTag::Other || m_open[static_cast<std::size_t>(tag)] == 0))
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
            m_inSelect = false;
            CloseOpen(HtmlTag::Select);
            if (tag == HtmlTag::Select)
                return;
        } else if (tag != HtmlTag::Option && tag != HtmlTag::Optgroup) {
            return;
        }
    }
    if (tag == HtmlTag::Br) {
        m_framesetOk = false;
        m_text.Break();
        return;
    }
    const bool closed = CloseOpen(tag);
    if (tag == HtmlTag::P || (closed && BreaksTextLine(tag)))
        m_text.Break();
}

void PageWalkTree::Text(std::string_view text) {
    if (m_templateDepth > 0 || m_rawTextHidden)
        return;
    if (m_phase == Phase::InFrameset || m_phase == Phase::AfterFrameset) {
        if (m_rawText)
            m_text.Append(text);  // noframes
        return;
    }
    if (!m_rawText && !AllSpace(text)) {
        if (m_phase == Phase::BeforeBody)
            StartBody(true);
        m_framesetOk = false;
    }
    m_text.Append(text);
}
