#include "crawl/SelectionRules.h"

#include <utility>

#include "crawl/CandidateChecks.h"
#include "platform/Url.h"

namespace {

// Length, apostrophe and known-file tests, then the size check.
void RecordFileIfWanted(const std::string& url, const RulePage& page, RuleTables& tables) {
    if (!FitsLength(url) || HasApostrophe(url) || tables.KnownFile(url))
        return;
    if (HasSizeLimits(page.project) && tables.CheckFileSize(url) == SIZE_OUTSIDE)
        return;
    tables.AddFileRow(url);
}

}  // namespace

RulePage MakeRulePage(const ProjectRecord& project, std::string_view text, int depth, int row) {
    return RulePage{project,
                    text,
                    depth,
                    row,
                    StartsFromLocalFile(project.startUrl),
                    MakeLinkScopeOrigin(project)};
}

void PictureRule(const std::string& src, const RulePage& page, RuleTables& tables) {
    if (!FilterTextApplies(page.project.pictureFilterText, page.text))
        return;
    if (src.empty())
        return;
    RecordFileIfWanted(src, page, tables);
}

void FileTypeRule(std::string_view pathname, const std::string& href, const RulePage& page,
                  RuleTables& tables) {
    if (MatchingFileType(page.project, pathname, page.text) == 0)
        return;
    RecordFileIfWanted(href, page, tables);
}

void LinkRule(const std::string& href, const ParsedUrl& link, const RulePage& page,
              RuleTables& tables) {
    if (!FitsLength(href))
        return;
    if (!InLinkScope(page.scope, link))
        return;
    if (HasApostrophe(href) || tables.KnownLink(href))
        return;
    tables.AddLinkRow(href, page.depth, page.row);
}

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
        const std::size_t fragment = element.url.find('#');
        const bool hasFragment = fragment != std::string::npos;
        const bool needsParse = scoped && element.kind == PageElementKind::Anchor;
        // Without a fragment the one parse serves both the scheme test and the scope test.
        ParsedUrl parsed;
        UrlScheme scheme = SCHEME_INVALID;
        if (needsParse && !hasFragment) {
            parsed = ParseUrl(element.url);
            scheme = parsed.scheme;
        } else {
            scheme = SchemeOf(element.url);
        }
        if (!IsFetchableScheme(scheme, page.allowFileUrls))
            continue;
        if (hasFragment)
            element.url.erase(fragment);
        RuleElement rule{element.kind, std::move(element.url), std::move(element.pathname), {}};
        if (needsParse)
            rule.parsed = hasFragment ? ParseUrl(rule.url) : std::move(parsed);
        prepared.push_back(std::move(rule));
    }
    return prepared;
}

void ApplyPreparedRules(const std::vector<RuleElement>& elements, const RulePage& page,
                        RuleTables& tables) {
    for (const RuleElement& element : elements) {
        if (tables.Stopped())
            return;
        switch (element.kind) {
            case PageElementKind::Image:
                if (page.project.pictureFilter != 0)
                    PictureRule(element.url, page, tables);
                break;
            case PageElementKind::Anchor:
                FileTypeRule(element.pathname, element.url, page, tables);
                LinkRule(element.url, element.parsed, page, tables);
                break;
            case PageElementKind::Frame:
                FrameRule(element.url, page, tables);
                break;
        }
    }
}

void ApplyRules(const std::vector<PageElement>& elements, const RulePage& page,
                RuleTables& tables) {
    ApplyPreparedRules(PrepareRuleElements(elements, page), page, tables);
}
