/*
 * Decides which URLs of a walked page become file or link rows and which wanted files are reported
 * as skipped. MakeRulePage gathers what holds for the whole page, then PrepareRuleElements strips
 * fragments and settles scheme and scope for each element. DropKnownElements can thin that list
 * before ApplyPreparedRules hands it to the rules in document order. The rules keep no state of
 * their own: whether a URL counts as known, and what adding it does, rests with the RuleTables
 * passed in.
 */
#include "crawl/SelectionRules.h"

#include <utility>

#include "crawl/CandidateChecks.h"
#include "platform/Url.h"

namespace {

// Length, apostrophe and known-file tests, then the size check.
void RecordFileIfWanted(const std::string& url, const RulePage& page, RuleTables& tables) {
    // The tests on the text alone come first and the size check last, so no size is asked for a
    // URL that is refused or already known.
    if (!FitsLength(url)) {
        tables.SkipFile(url, kSkipTooLong);
        return;
    }
    if (HasApostrophe(url)) {
        tables.SkipFile(url, kSkipApostrophe);
        return;
    }
    if (tables.KnownFile(url))
        return;
    if (HasSizeLimits(page.project)) {
        // The verdict is kept because it also selects the reason that is reported.
        if (const int verdict = tables.CheckFileSize(url); IsOutsideLimits(verdict)) {
            tables.SkipFile(url, SizeSkipReason(verdict));
            return;
        }
    }
    tables.AddFileRow(url);
}

// A wanted file that is not recorded, unless it is recorded already.
void SkipUnlessKnown(const std::string& url, std::string_view reason, RuleTables& tables) {
    // An element without a URL has nothing to report.
    if (!url.empty() && !tables.KnownFile(url))
        tables.SkipFile(url, reason);
}

// Tells whether the settings want the file at all, whatever the filter texts say. Anchors are
// judged by their pathname, and a frame never counts as a file.
bool IsWantedFile(const RuleElement& element, const RulePage& page) {
    switch (element.kind) {
        case PageElementKind::Image:
            return page.project.pictureFilter != 0;
        case PageElementKind::Anchor:
            return HasWantedExtension(page.project, element.pathname);
        case PageElementKind::Frame:
            return false;
    }
    return false;
}

}  // namespace

RulePage MakeRulePage(const ProjectRecord& project, std::string_view text, int depth, int row) {
    // The result refers to project and views text without copying them, so both must outlive it.
    return RulePage{project,
                    text,
                    FindPageFilters(project, text),
                    depth,
                    row,
                    StartsFromLocalFile(project.startUrl),
                    MakeLinkScopeOrigin(project)};
}

// Does not test whether the project wants pictures; ApplyPreparedRules does that before calling.
void PictureRule(const std::string& src, const RulePage& page, RuleTables& tables) {
    if (!page.filters.picture) {
        SkipUnlessKnown(src, kSkipFilterText, tables);
        return;
    }
    if (src.empty())
        return;
    RecordFileIfWanted(src, page, tables);
}

void FileTypeRule(std::string_view pathname, const std::string& href, const RulePage& page,
                  RuleTables& tables) {
    // Zero has two meanings here: the extension is not wanted, which passes silently, or it is
    // wanted but its filter text is missing, which is reported as a skip.
    if (MatchingFileType(page.project, pathname, page.filters) == 0) {
        if (HasWantedExtension(page.project, pathname))
            SkipUnlessKnown(href, kSkipFilterText, tables);
        return;
    }
    RecordFileIfWanted(href, page, tables);
}

// Unlike the file rules, a link that is turned down leaves no reason behind. The look-up comes
// last, after the tests that need no tables.
void LinkRule(const std::string& href, bool inScope, const RulePage& page, RuleTables& tables) {
    if (!FitsLength(href))
        return;
    if (!inScope)
        return;
    if (HasApostrophe(href) || tables.KnownLink(href))
        return;
    // Depth and row are those of the walked page, not of the new link; any step to the next depth
    // is left to the tables.
    tables.AddLinkRow(href, page.depth, page.row);
}

// Takes no scope, so a frame's page is recorded even where an anchor to the same URL would be out
// of scope.
void FrameRule(const std::string& src, const RulePage& page, RuleTables& tables) {
    if (!FitsLength(src) || HasApostrophe(src) || tables.KnownLink(src))
        return;
    tables.AddLinkRow(src, page.depth, page.row);
}

std::vector<RuleElement> PrepareRuleElements(std::vector<PageElement> elements,
                                             const RulePage& page) {
    const bool scoped = !ScopeTakesAll(page.scope);
    std::vector<RuleElement> prepared;
    prepared.reserve(elements.size());
    for (PageElement& element : elements) {
        // The walk writes most URLs in the plain form, which is read in place; the others are
        // parsed once, and their scheme is the page's URL's as it stands.
        const std::size_t fragment = element.url.find('#');
        // Without a '#', fragment is npos and substr takes the whole URL. This is a view into
        // element.url, so everything read from it must come before the erase and the move below.
        const std::string_view withoutFragment = std::string_view(element.url).substr(0, fragment);
        const std::optional<PlainUrlParts> plain = PlainPartsOf(withoutFragment);
        const bool needsScope = scoped && element.kind == PageElementKind::Anchor;
        std::optional<ParsedUrl> parsed;
        // Parsing is left out where it would serve nothing: for images, frames, and anchors when
        // the scope takes all.
        if (!plain && needsScope)
            parsed = ParseUrl(withoutFragment);
        const bool cut = fragment != std::string::npos;
        // The parsed scheme counts only when no fragment was cut; otherwise a URL that is not
        // plain is asked again in full, fragment included.
        const UrlScheme scheme = plain            ? plain->scheme
                                 : parsed && !cut ? parsed->scheme
                                                  : SchemeOf(element.url);
        const bool fetchable = IsFetchableScheme(scheme, page.allowFileUrls);
        // A local file is out of reach of a crawl from the web; any other scheme names no file.
        if (!fetchable && scheme != SCHEME_FILE)
            continue;
        // Images and frames, and anchors under a scope that takes all, are in scope as soon as
        // they can be fetched.
        bool inScope = fetchable;
        if (needsScope && fetchable)
            inScope = plain ? InLinkScope(page.scope, *plain) : InLinkScope(page.scope, *parsed);
        // Links to "/a#one" and "/a#two" both become "/a", so the look-ups treat them as one URL.
        if (cut)
            element.url.erase(fragment);
        prepared.push_back(RuleElement{element.kind, std::move(element.url),
                                       std::move(element.pathname), inScope, fetchable});
    }
    return prepared;
}

void DropKnownElements(std::vector<RuleElement>& elements, const RulePage& page,
                       RuleTables& tables) {
    // True means drop. An element kept needlessly costs one more pass through the rules, but one
    // dropped wrongly would lose its row or its skip reason.
    const auto known = [&](const RuleElement& element) {
        if (!element.fetchable)
            return !IsWantedFile(element, page);
        switch (element.kind) {
            case PageElementKind::Image:
                return page.project.pictureFilter == 0 || tables.KnownFile(element.url);
            case PageElementKind::Anchor: {
                // A wanted file whose filter text is not on the page is still to be skipped.
                const bool noNewFile = !HasWantedExtension(page.project, element.pathname) ||
                                       tables.KnownFile(element.url);
                // Both anchor rules must have nothing left to do: a wanted file already recorded
                // stays in the list while its URL is in scope and not yet a known link.
                return noNewFile && (!element.inScope || tables.KnownLink(element.url));
            }
            case PageElementKind::Frame:
                return tables.KnownLink(element.url);
        }
        return false;
    };
    // The remaining elements keep their relative order, which the order of the recorded rows
    // depends on.
    std::erase_if(elements, known);
}

void ApplyPreparedRules(const std::vector<RuleElement>& elements, const RulePage& page,
                        RuleTables& tables) {
    for (const RuleElement& element : elements) {
        // Asked between elements, so an anchor that was begun goes through both its rules before a
        // stop takes effect.
        if (tables.Stopped())
            return;
        if (!element.fetchable) {
            if (IsWantedFile(element, page))
                tables.SkipFile(element.url, kSkipOutOfScope);
            continue;
        }
        switch (element.kind) {
            case PageElementKind::Image:
                if (page.project.pictureFilter != 0)
                    PictureRule(element.url, page, tables);
                break;
            case PageElementKind::Anchor:
                // One anchor can give two rows, a file row and then a link row, since neither rule
                // looks at the other's outcome.
                FileTypeRule(element.pathname, element.url, page, tables);
                LinkRule(element.url, element.inScope, page, tables);
                break;
            case PageElementKind::Frame:
                FrameRule(element.url, page, tables);
                break;
        }
    }
}

void ApplyRules(const std::vector<PageElement>& elements, const RulePage& page,
                RuleTables& tables) {
    // The elements are copied here, so the caller's list stays unchanged.
    ApplyPreparedRules(PrepareRuleElements(elements, page), page, tables);
}
