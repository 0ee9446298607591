// The walk streams the page through the tokenizer into the tree state, which keeps what the
// page yields; the URLs are resolved at the end, when the page's <base href> is known.
#include "platform/PageWalk.h"

#include <optional>
#include <string>
#include <utility>

#include "platform/Charset.h"
#include "platform/HtmlInput.h"
#include "platform/HtmlTokenizer.h"
#include "platform/PageWalkTree.h"
#include "platform/PageWalkUrls.h"

namespace {

// How many tokens the walk reads (or URLs it resolves) between two looks at the stop flag.
constexpr int kTokensBetweenStopChecks = 4096;

bool Stopped(const std::atomic<int>* stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed) != 0;
}

}  // namespace

WalkedPage WalkPage(std::string_view bytes, std::string_view contentType, std::string_view baseUrl,
                    const WalkLimits& limits) {
    if (Stopped(limits.stop))
        return {};
    std::string decoded;
    std::string cleaned;
    const std::string_view text =
        HtmlInputText(DecodedPage(bytes, PageCharset(bytes, contentType), decoded), cleaned);
    if (Stopped(limits.stop))
        return {};
    HtmlTokenizer tokenizer(text, limits.maxMarkupItems,
                            limits.responsivePictures ? PageWalkTree::kTagsWithAttributesForPictures
                                                      : PageWalkTree::kTagsWithAttributes);
    PageWalkTree tree(tokenizer, text, limits.withText, limits.responsivePictures);
    int untilStopCheck = kTokensBetweenStopChecks;
    for (;;) {
        const HtmlToken& token = tokenizer.Next();
        if (token.kind == HtmlToken::Kind::End)
            break;
        tree.Take(token);
        if (--untilStopCheck == 0) {
            untilStopCheck = kTokensBetweenStopChecks;
            if (Stopped(limits.stop))
                return {};
        }
    }
    const PageUrlResolver resolver(baseUrl, tree.baseHref());
    PageWalkTree::Result walked = tree.Finish();
    WalkedPage page;
    page.elements.reserve(walked.references.size());
    for (const PageReference& reference : walked.references) {
        if (--untilStopCheck == 0) {
            untilStopCheck = kTokensBetweenStopChecks;
            if (Stopped(limits.stop))
                return {};
        }
        std::optional<PageElement> element = resolver.Element(reference.kind, reference.reference);
        if (element)
            page.elements.push_back(std::move(*element));
    }
    page.text = std::move(walked.text);
    return page;
}
