#include "oracle/GumboWalk.h"

#include <gumbo.h>

#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "oracle/HtmlAttributes.h"
#include "oracle/HtmlBudget.h"
#include "oracle/HtmlNesting.h"
#include "oracle/HtmlTree.h"
#include "platform/Charset.h"
#include "platform/Url.h"

namespace gumbo_oracle {

namespace {

bool IsHtmlElement(const GumboNode* node, GumboTag tag) {
    return (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) &&
           node->v.element.tag == tag && node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

const char* AttributeOf(const GumboNode* node, const char* name) {
    const GumboAttribute* attribute = gumbo_get_attribute(&node->v.element.attributes, name);
    return attribute != nullptr ? attribute->value : nullptr;
}

const GumboVector* ChildrenOf(const GumboNode* node) {
    if (node->type == GUMBO_NODE_DOCUMENT)
        return &node->v.document.children;
    if (node->type == GUMBO_NODE_ELEMENT)
        return &node->v.element.children;
    return nullptr;  // text, comments, and template contents (not part of the document)
}

// Element children of script and style are never text; their text nodes are code.
bool HoldsNoPageText(const GumboNode* node) {
    return IsHtmlElement(node, GUMBO_TAG_SCRIPT) || IsHtmlElement(node, GUMBO_TAG_STYLE) ||
           IsHtmlElement(node, GUMBO_TAG_TEMPLATE);
}

bool BreaksLine(const GumboNode* node) {
    if (node->type != GUMBO_NODE_ELEMENT)
        return false;
    if (node->v.element.tag_namespace != GUMBO_NAMESPACE_HTML)
        return false;
    switch (node->v.element.tag) {
        case GUMBO_TAG_ADDRESS:
        case GUMBO_TAG_ARTICLE:
        case GUMBO_TAG_ASIDE:
        case GUMBO_TAG_BLOCKQUOTE:
        case GUMBO_TAG_BR:
        case GUMBO_TAG_CAPTION:
        case GUMBO_TAG_CENTER:
        case GUMBO_TAG_DD:
        case GUMBO_TAG_DIV:
        case GUMBO_TAG_DL:
        case GUMBO_TAG_DT:
        case GUMBO_TAG_FIELDSET:
        case GUMBO_TAG_FIGCAPTION:
        case GUMBO_TAG_FIGURE:
        case GUMBO_TAG_FOOTER:
        case GUMBO_TAG_FORM:
        case GUMBO_TAG_H1:
        case GUMBO_TAG_H2:
        case GUMBO_TAG_H3:
        case GUMBO_TAG_H4:
        case GUMBO_TAG_H5:
        case GUMBO_TAG_H6:
        case GUMBO_TAG_HEADER:
        case GUMBO_TAG_HR:
        case GUMBO_TAG_LI:
        case GUMBO_TAG_MAIN:
        case GUMBO_TAG_NAV:
        case GUMBO_TAG_OL:
        case GUMBO_TAG_OPTION:
        case GUMBO_TAG_P:
        case GUMBO_TAG_PRE:
        case GUMBO_TAG_SECTION:
        case GUMBO_TAG_TABLE:
        case GUMBO_TAG_TD:
        case GUMBO_TAG_TH:
        case GUMBO_TAG_TITLE:
        case GUMBO_TAG_TR:
        case GUMBO_TAG_UL:
            return true;
        default:
            return false;
    }
}

// Builds the page text as a browser renders it for innerText: runs of white space become
// one blank, block boundaries become line breaks.
class TextBuilder {
  public:
    void Append(std::string_view text) {
        for (const char c : text) {
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
                m_pendingSpace = true;
                continue;
            }
            if (m_pendingSpace && !m_text.empty() && m_text.back() != '\n')
                m_text += ' ';
            m_pendingSpace = false;
            m_text += c;
        }
    }
    void Break() {
        if (!m_text.empty() && m_text.back() != '\n')
            m_text += '\n';
        m_pendingSpace = false;
    }
    std::string Take() {
        while (!m_text.empty() && m_text.back() == '\n')
            m_text.pop_back();
        return std::move(m_text);
    }

  private:
    std::string m_text;
    bool m_pendingSpace = false;
};

// Visits every node in document order without recursion; enter(node) returns false to skip
// the node's children, leave(node) runs after them.
template <class Enter, class Leave>
void VisitInOrder(const GumboNode* root, Enter&& enter, Leave&& leave) {
    struct Step {
        const GumboNode* node;
        bool leaving;
    };
    std::vector<Step> stack{{root, false}};
    while (!stack.empty()) {
        const Step step = stack.back();
        stack.pop_back();
        if (step.leaving) {
            leave(step.node);
            continue;
        }
        if (!enter(step.node))
            continue;
        stack.push_back({step.node, true});
        const GumboVector* children = ChildrenOf(step.node);
        if (children == nullptr)
            continue;
        for (unsigned int i = children->length; i > 0; --i) {
            stack.push_back({static_cast<const GumboNode*>(children->data[i - 1]), false});
        }
    }
}

// The address that relative URLs resolve against: the first <base href>, resolved against
// the page's address; the page's address when there is none.
std::string EffectiveBase(const GumboNode* document, std::string_view pageUrl) {
    std::optional<std::string> base;
    bool found = false;
    VisitInOrder(
        document,
        [&](const GumboNode* node) {
            if (found)
                return false;
            if (IsHtmlElement(node, GUMBO_TAG_BASE)) {
                if (const char* href = AttributeOf(node, "href")) {
                    base = ResolveUrl(pageUrl, href);
                    found = true;
                }
            }
            return true;
        },
        [](const GumboNode*) {});
    return base ? *base : std::string(pageUrl);
}

std::optional<PageElement> ElementOf(const GumboNode* node, std::string_view base) {
    PageElementKind kind;
    const char* reference = nullptr;
    if (IsHtmlElement(node, GUMBO_TAG_IMG)) {
        kind = PageElementKind::Image;
        reference = AttributeOf(node, "src");
    } else if (IsHtmlElement(node, GUMBO_TAG_A)) {
        kind = PageElementKind::Anchor;
        reference = AttributeOf(node, "href");
    } else if (IsHtmlElement(node, GUMBO_TAG_FRAME) || IsHtmlElement(node, GUMBO_TAG_IFRAME)) {
        kind = PageElementKind::Frame;
        reference = AttributeOf(node, "src");
    } else {
        return std::nullopt;
    }
    if (reference == nullptr)
        return std::nullopt;
    std::optional<std::string> url = ResolveUrl(base, reference);
    if (!url)
        return std::nullopt;
    PageElement element{kind, std::move(*url), {}};
    if (kind == PageElementKind::Anchor)
        element.pathname = UrlPathName(element.url);
    return element;
}

// How many nodes the walk visits between two looks at the stop flag.
constexpr int kNodesBetweenStopChecks = 1024;

bool Stopped(const std::atomic<int>* stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed) != 0;
}

// The page as the parser is given it: decoded, cut at the markup budget, without the tags
// that nest too deeply and the surplus attributes; nullopt when stopped on the way.
std::optional<std::string> PreparedPage(std::string_view bytes, std::string_view contentType,
                                        const GumboLimits& limits) {
    std::string utf8 = DecodeToUtf8(bytes, PageCharset(bytes, contentType));
    if (Stopped(limits.stop))
        return std::nullopt;
    const std::size_t end = MarkupBudgetEnd(utf8, limits.maxMarkupItems);
    if (end < utf8.size()) {
        utf8.resize(end);
        utf8.shrink_to_fit();
    }
    if (Stopped(limits.stop))
        return std::nullopt;
    if (std::optional<std::string> limited = LimitNesting(utf8))
        utf8 = std::move(*limited);
    if (Stopped(limits.stop))
        return std::nullopt;
    if (std::optional<std::string> limited = LimitAttributes(utf8))
        utf8 = std::move(*limited);
    return utf8;
}

// The tree of the longest prefix of the page (halved, at a tag, each time) whose tree stays
// within the byte limit. Only markup that the parser multiplies gets this far; ordinary
// pages are parsed whole at the first try. Null when stopped.
std::unique_ptr<HtmlTree> ParseWithinBudget(std::string_view utf8, const GumboLimits& limits) {
    const ParseLimits parse{limits.maxParseBytes, limits.stop};
    for (;;) {
        auto tree = std::make_unique<HtmlTree>(utf8, parse);
        if (tree->outcome() == HtmlTree::Outcome::Stopped)
            return nullptr;
        if (tree->outcome() == HtmlTree::Outcome::Parsed)
            return tree;
        tree.reset();  // before the next try, so two trees are never held at once
        if (utf8.empty())
            return nullptr;
        const std::size_t cut = utf8.rfind('<', utf8.size() / 2);
        utf8 = utf8.substr(0, cut == std::string_view::npos ? 0 : cut);
    }
}

}  // namespace

WalkedPage GumboWalkPage(std::string_view bytes, std::string_view contentType,
                         std::string_view baseUrl, const GumboLimits& limits) {
    WalkedPage page;
    const std::optional<std::string> utf8 = PreparedPage(bytes, contentType, limits);
    if (!utf8)
        return page;
    const std::unique_ptr<HtmlTree> tree = ParseWithinBudget(*utf8, limits);
    if (!tree || tree->document() == nullptr)
        return page;
    const std::string base = EffectiveBase(tree->document(), baseUrl);
    TextBuilder text;
    int hiddenDepth = 0;  // > 0 inside script, style or template
    int untilStopCheck = kNodesBetweenStopChecks;
    bool stopped = false;
    VisitInOrder(
        tree->document(),
        [&](const GumboNode* node) {
            if (--untilStopCheck == 0) {
                untilStopCheck = kNodesBetweenStopChecks;
                stopped = stopped || Stopped(limits.stop);
            }
            if (stopped)
                return false;
            if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_CDATA ||
                node->type == GUMBO_NODE_WHITESPACE) {
                if (hiddenDepth == 0)
                    text.Append(node->v.text.text);
                return false;
            }
            if (node->type == GUMBO_NODE_COMMENT)
                return false;
            if (node->type == GUMBO_NODE_TEMPLATE)
                return false;
            if (node->type == GUMBO_NODE_ELEMENT) {
                if (std::optional<PageElement> element = ElementOf(node, base)) {
                    page.elements.push_back(std::move(*element));
                }
                if (BreaksLine(node))
                    text.Break();
                if (HoldsNoPageText(node))
                    ++hiddenDepth;
            }
            return true;
        },
        [&](const GumboNode* node) {
            if (node->type != GUMBO_NODE_ELEMENT)
                return;
            if (HoldsNoPageText(node))
                --hiddenDepth;
            if (BreaksLine(node))
                text.Break();
        });
    if (stopped)
        return WalkedPage{};
    page.text = text.Take();
    return page;
}

}  // namespace gumbo_oracle
