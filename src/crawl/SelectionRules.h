// The selection rules: for each image, anchor and frame of a walked page they decide whether
// its URL becomes a file row, a link row, both or neither, and why a wanted file is skipped.
// The rules see the tables only through RuleTables, so the same rules both plan a page (which
// sizes to ask for) and record it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "crawl/CandidateChecks.h"
#include "platform/PageWalk.h"
#include "platform/Url.h"
#include "store/ProjectRecord.h"

class RuleTables {
  public:
    virtual ~RuleTables() = default;
    virtual bool KnownFile(const std::string& url) = 0;
    virtual bool KnownLink(const std::string& url) = 0;
    // Only asked when the project has a size limit: the SizeVerdict of the file.
    virtual int CheckFileSize(const std::string& url) = 0;
    virtual void AddFileRow(const std::string& url) = 0;
    virtual void AddLinkRow(const std::string& url, int depth, int row) = 0;
    // A wanted file (a picture, a file of a type in use) that is not recorded, and why
    // (CandidateChecks.h). Files already recorded are never told here.
    virtual void SkipFile(const std::string& /*url*/, std::string_view /*reason*/) {}
    // True when the walk must end now (the run is being stopped).
    virtual bool Stopped() { return false; }
};

// The page the rules work on.
struct RulePage {
    const ProjectRecord& project;
    std::string_view text;  // the page text (needed only for filter texts)
    PageFilters filters;    // which filter texts occur in it
    int depth = 0;          // the walked page's depth
    int row = 0;            // the walked page's row index
    bool allowFileUrls = false;
    LinkScopeOrigin scope;  // the start URL as the link rule compares with it
};

RulePage MakeRulePage(const ProjectRecord& project, std::string_view text, int depth, int row);

void PictureRule(const std::string& src, const RulePage& page, RuleTables& tables);
void FileTypeRule(std::string_view pathname, const std::string& href, const RulePage& page,
                  RuleTables& tables);
// inScope: whether href is within the project's link scope.
void LinkRule(const std::string& href, bool inScope, const RulePage& page, RuleTables& tables);
void FrameRule(const std::string& src, const RulePage& page, RuleTables& tables);

// An element of a page as the rules take it: a URL without its fragment, its scope decided
// once for every pass of the rules over the page.
struct RuleElement {
    PageElementKind kind;
    std::string url;        // without the fragment
    std::string pathname;   // anchors: as the walk gave it
    bool inScope = true;    // anchors: within the project's link scope
    bool fetchable = true;  // false: a local file that a crawl from the web never fetches
};

// The elements the rules look at, in document order: URLs the program cannot fetch are
// passed over (a local file is kept, to be told as skipped when it is a wanted file), and
// fragments are cut off. The elements' strings move into them (a page's
// elements are handed over, not copied, when the caller needs them no more).
std::vector<RuleElement> PrepareRuleElements(std::vector<PageElement> elements,
                                             const RulePage& page);

// Drops the elements whose every rule would find their URL known already, so the pass under
// the frontier's lock looks at the new ones alone. URLs only become known during a run, never
// unknown, so what is dropped here could not have been recorded later either.
void DropKnownElements(std::vector<RuleElement>& elements, const RulePage& page,
                       RuleTables& tables);

// Hands every element to its rules in document order (images to the picture rule when
// pictures are wanted; anchors to the file-type rule, then the link rule; frames to the frame
// rule).
void ApplyPreparedRules(const std::vector<RuleElement>& elements, const RulePage& page,
                        RuleTables& tables);
// The same for the elements of a walk, prepared first.
void ApplyRules(const std::vector<PageElement>& elements, const RulePage& page, RuleTables& tables);
