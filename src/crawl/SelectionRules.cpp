#include "crawl/SelectionRules.h"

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
    return RulePage{project, text, depth, row, StartsFromLocalFile(project.startUrl)};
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

void LinkRule(const std::string& href, const RulePage& page, RuleTables& tables) {
    if (!FitsLength(href))
        return;
    if (!InLinkScope(page.project, href))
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

void ApplyRules(const std::vector<PageElement>& elements, const RulePage& page,
                RuleTables& tables) {
    for (const PageElement& element : elements) {
        if (tables.Stopped())
            return;
        if (!IsFetchable(element.url, page.allowFileUrls))
            continue;
        const std::string url = StripFragment(element.url);
        switch (element.kind) {
            case PageElementKind::Image:
                if (page.project.pictureFilter != 0)
                    PictureRule(url, page, tables);
                break;
            case PageElementKind::Anchor:
                FileTypeRule(element.pathname, url, page, tables);
                LinkRule(url, page, tables);
                break;
            case PageElementKind::Frame:
                FrameRule(url, page, tables);
                break;
        }
    }
}
