// The rules over a page's elements, against an in-memory stand-in for the tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "crawl/SelectionRules.h"

namespace {

using Kind = PageElementKind;

// Records what the rules ask for; rows added become known.
class FakeTables : public RuleTables {
  public:
    bool KnownFile(const std::string& url) override { return files.contains(url); }
    bool KnownLink(const std::string& url) override { return links.contains(url); }
    // The verdict hangs on the URL's text alone, not on the project's limits: "big" is looked for
    // first, then "small", and a URL with neither counts as within the limits. Each call is
    // recorded, repeats included, so a test can tell one size request from two.
    int CheckFileSize(const std::string& url) override {
        sizeRequests.push_back(url);
        if (url.find("big") != std::string::npos)
            return SIZE_ABOVE_MAXIMUM;
        return url.find("small") != std::string::npos ? SIZE_BELOW_MINIMUM : SIZE_WITHIN;
    }
    // Rows of both kinds go into one list, so the order between file rows and link rows is visible
    // to the tests. Putting the URL into files as well makes KnownFile true for it from here on.
    void AddFileRow(const std::string& url) override {
        files.insert(url);
        rows.push_back("F " + url);
    }
    void AddLinkRow(const std::string& url, int depth, int row) override {
        links.insert(url);
        rows.push_back("L " + url + " " + std::to_string(depth) + " " + std::to_string(row));
    }
    // A skipped URL does not become known: files and links stay as they were.
    void SkipFile(const std::string& url, std::string_view reason) override {
        skipped.push_back(url + " (" + std::string(reason) + ")");
    }

    // A test that inserts into these sets directly makes a URL known without leaving a trace in
    // rows, which then holds only what the rules added.
    std::set<std::string> files, links;
    std::vector<std::string> rows;
    std::vector<std::string> skipped;
    std::vector<std::string> sizeRequests;
};

// The project the tests start from: pictures and zip files are wanted, and the start page lies in
// folder /a/, against which the subfolder scope is measured. Size limits and filter texts keep
// ProjectRecord's defaults until a test sets them.
ProjectRecord Project() {
    ProjectRecord project;
    project.startUrl = "http://site.test/a/index.htm";
    project.linkScope = SCAN_ALL;
    project.pictureFilter = 1;
    project.fileTypes[0].enabled = 1;
    project.fileTypes[0].extension = "zip";
    return project;
}

PageElement Anchor(const std::string& url, const std::string& path) {
    return {Kind::Anchor, url, path};
}

TEST(SelectionRules, WantedAnchorGivesFileRowThenLinkRow) {
    const ProjectRecord project = Project();
    FakeTables tables;
    // The last two arguments come back as depth and row of the link row: 2 and 5 here give "2 5"
    // at its end.
    ApplyRules({Anchor("http://site.test/a/pack.zip", "/a/pack.zip")},
               MakeRulePage(project, "", 2, 5), tables);
    EXPECT_EQ(tables.rows, (std::vector<std::string>{"F http://site.test/a/pack.zip",
                                                     "L http://site.test/a/pack.zip 2 5"}));
}

TEST(SelectionRules, RepeatedUrlIsRecordedAtItsFirstOccurrence) {
    ProjectRecord project = Project();
    project.maximumKb = 100;
    FakeTables tables;
    // A jpg is no enabled file type here, so the first image gives the file row, the anchor gives
    // only the link row, and the second image adds nothing. The x.htm anchors differ only in their
    // fragment, which is cut before the URL is compared and recorded, so one link row remains.
    ApplyRules({{Kind::Image, "http://site.test/p.jpg", ""},
                Anchor("http://site.test/p.jpg", "/p.jpg"),
                {Kind::Image, "http://site.test/p.jpg", ""},
                Anchor("http://site.test/x.htm#one", "/x.htm"),
                Anchor("http://site.test/x.htm#two", "/x.htm")},
               MakeRulePage(project, "", 0, 0), tables);
    EXPECT_EQ(tables.rows,
              (std::vector<std::string>{"F http://site.test/p.jpg", "L http://site.test/p.jpg 0 0",
                                        "L http://site.test/x.htm 0 0"}));
    EXPECT_EQ(tables.sizeRequests, (std::vector<std::string>{"http://site.test/p.jpg"}));
}

TEST(SelectionRules, KnownFileCausesNoSizeRequest) {
    ProjectRecord project = Project();
    project.minimumKb = 1;
    FakeTables tables;
    // Being known must be checked before the size is asked, or sizeRequests would hold this URL.
    // The rows stay empty too, because an image brings no link row.
    tables.files.insert("http://site.test/p.jpg");
    ApplyRules({{Kind::Image, "http://site.test/p.jpg", ""}}, MakeRulePage(project, "", 0, 0),
               tables);
    EXPECT_TRUE(tables.sizeRequests.empty());
    EXPECT_TRUE(tables.rows.empty());
}

TEST(SelectionRules, FileOutsideSizeLimitsIsNotRecordedButItsLinkIs) {
    ProjectRecord project = Project();
    project.maximumKb = 1;
    FakeTables tables;
    // The "big" in the name makes the fake answer that the file is too large. That verdict governs
    // the file row only; the anchor still gives its link row.
    ApplyRules({Anchor("http://site.test/big.zip", "/big.zip")}, MakeRulePage(project, "", 0, 0),
               tables);
    EXPECT_EQ(tables.rows, (std::vector<std::string>{"L http://site.test/big.zip 0 0"}));
}

TEST(SelectionRules, FramesIgnoreTheScopeButLinksDoNot) {
    ProjectRecord project = Project();
    project.linkScope = SCAN_SUBFOLDER;
    FakeTables tables;
    // The frame on another host is recorded although the scope is the subfolder. Of the three
    // anchors, the one on the other host and the one in /b/ fall out, and only the one below /a/
    // stays.
    ApplyRules({{Kind::Frame, "http://other.test/f.htm", ""},
                Anchor("http://other.test/l.htm", "/l.htm"),
                Anchor("http://site.test/b/l.htm", "/b/l.htm"),
                Anchor("http://site.test/a/in.htm", "/a/in.htm")},
               MakeRulePage(project, "", 1, 3), tables);
    EXPECT_EQ(tables.rows, (std::vector<std::string>{"L http://other.test/f.htm 1 3",
                                                     "L http://site.test/a/in.htm 1 3"}));
}

TEST(SelectionRules, PicturesOnlyWhenWantedAndTheirFilterTextApplies) {
    ProjectRecord project = Project();
    project.pictureFilterText = "Gallery";
    const std::vector<PageElement> image{{Kind::Image, "http://site.test/p.jpg", ""}};
    // Each call gets fresh tables, because a URL recorded by one call would be known to the next.
    // The filter text is matched with its case, so "a gallery" does not satisfy "Gallery"; with
    // pictureFilter at 0 even a matching text brings no row.
    FakeTables lowercase;
    ApplyRules(image, MakeRulePage(project, "a gallery", 0, 0), lowercase);
    EXPECT_TRUE(lowercase.rows.empty());
    FakeTables matching;
    ApplyRules(image, MakeRulePage(project, "the Gallery", 0, 0), matching);
    EXPECT_EQ(matching.rows.size(), 1u);
    project.pictureFilter = 0;
    FakeTables unwanted;
    ApplyRules(image, MakeRulePage(project, "the Gallery", 0, 0), unwanted);
    EXPECT_TRUE(unwanted.rows.empty());
}

TEST(SelectionRules, LengthAndApostropheKeepUrlsOut) {
    const ProjectRecord project = Project();
    const std::string prefix = "http://site.test/";
    // The filler brings each URL to an exact length: the prefix has 17 characters and ".zip" has
    // 4, so 233 fillers give 254, which is still recorded, and 234 give 255, which is refused.
    const std::string url254 = prefix + std::string(254 - prefix.size() - 4, 'x') + ".zip";
    const std::string url255 = prefix + std::string(255 - prefix.size() - 4, 'y') + ".zip";
    FakeTables tables;
    ApplyRules({Anchor(url255, url255.substr(16)),
                Anchor(url254, url254.substr(16)),
                Anchor(prefix + "it's.zip", "/it's.zip"),
                {Kind::Frame, prefix + "o'k.htm", ""}},
               MakeRulePage(project, "", 0, 0), tables);
    ASSERT_EQ(url254.size(), 254u);
    EXPECT_EQ(tables.rows, (std::vector<std::string>{"F " + url254, "L " + url254 + " 0 0"}));
}

TEST(SelectionRules, UnfetchableUrlsAreIgnored) {
    ProjectRecord project = Project();
    project.fileTypes[0].extension = "htm";
    FakeTables tables;
    ApplyRules({Anchor("mailto:me@site.test", ""),
                Anchor("javascript:go()", ""),
                {Kind::Image, "data:image/png;base64,AAAA", ""},
                {Kind::Frame, "file:///etc/passwd", ""},
                Anchor("file:///etc/x.htm", "/etc/x.htm")},
               MakeRulePage(project, "", 0, 0), tables);
    EXPECT_TRUE(tables.rows.empty());
}

// A wanted file that is not recorded is told with its reason; unwanted ones, and wanted ones
// recorded already, are not.
TEST(SelectionRules, SkippedWantedFilesSayWhy) {
    ProjectRecord project = Project();
    project.pictureFilterText = "gallery";
    project.fileTypes[1].enabled = 1;
    project.fileTypes[1].extension = "pdf";
    project.fileTypes[1].filterText = "manual";
    project.minimumKb = 1;
    project.maximumKb = 4;
    const std::string prefix = "http://site.test/";
    // 17 + 240 + 4 = 261 characters, past the longest accepted length of 254.
    const std::string tooLong = prefix + std::string(240, 'l') + ".zip";
    FakeTables tables;
    tables.files.insert(prefix + "known.jpg");
    // Four elements must stay silent: known.jpg is recorded already, even though its filter text
    // is missing too; page.htm and local.htm are of no wanted type; ok.zip gets its row. The page
    // text holds neither "gallery" nor "manual", while the zip type has no filter text of its own
    // here, so zips get as far as the other checks.
    ApplyRules({{Kind::Image, prefix + "p.jpg", ""},
                {Kind::Image, prefix + "known.jpg", ""},
                Anchor(prefix + "guide.pdf", "/guide.pdf"),
                Anchor(prefix + "page.htm", "/page.htm"),
                Anchor(prefix + "small.zip", "/small.zip"),
                Anchor(prefix + "big.zip", "/big.zip"),
                Anchor(prefix + "ok.zip", "/ok.zip"),
                Anchor("file:///tmp/local.zip", "/tmp/local.zip"),
                Anchor("file:///tmp/local.htm", "/tmp/local.htm"),
                Anchor(tooLong, tooLong.substr(16)),
                Anchor(prefix + "it's.zip", "/it's.zip")},
               MakeRulePage(project, "the user guide", 0, 0), tables);
    // The reasons are expected in the order of the elements on the page.
    EXPECT_EQ(tables.skipped, (std::vector<std::string>{
                                  prefix + "p.jpg (filter text not on the page)",
                                  prefix + "guide.pdf (filter text not on the page)",
                                  prefix + "small.zip (below the minimum size)",
                                  prefix + "big.zip (above the maximum size)",
                                  "file:///tmp/local.zip (out of scope)",
                                  tooLong + " (URL too long)",
                                  prefix + "it's.zip (apostrophe in URL)",
                              }));
    // The list also holds link rows, so only the exact file row entry is counted.
    EXPECT_EQ(std::count(tables.rows.begin(), tables.rows.end(), "F " + prefix + "ok.zip"), 1);
}

TEST(SelectionRules, FileUrlsWhenTheStartIsALocalFile) {
    ProjectRecord project = Project();
    // The start is a plain path without a scheme, yet it lets file URLs through that a project
    // with an http start ignores.
    project.startUrl = "/tmp/site/index.htm";
    FakeTables tables;
    ApplyRules({Anchor("file:///tmp/site/b.htm", "/tmp/site/b.htm")},
               MakeRulePage(project, "", 0, 0), tables);
    EXPECT_EQ(tables.rows, (std::vector<std::string>{"L file:///tmp/site/b.htm 0 0"}));
}

}  // namespace

// Dropping the elements whose URLs are known before the rules run records exactly what the
// rules record on the whole page, in the same order, with the same size requests, whatever
// was known before and whatever the project wants.
TEST(SelectionRules, DroppingKnownElementsFirstRecordsTheSame) {
    // The known anchors cover a URL known as a file only, as a link only, and as both. The first
    // two matter most: a URL known as a file can still give a link row, so dropping it too early
    // would lose that row. The repeated pack.zip becomes known only while the rules run.
    const std::vector<PageElement> page = {
        Anchor("http://site.test/a/pack.zip", "/a/pack.zip"),
        Anchor("http://site.test/a/known-file.zip", "/a/known-file.zip"),
        Anchor("http://site.test/a/known-link.zip", "/a/known-link.zip"),
        Anchor("http://site.test/a/known-both.zip", "/a/known-both.zip"),
        Anchor("http://site.test/a/page.htm#part", "/a/page.htm"),
        Anchor("http://site.test/a/known-link.htm", "/a/known-link.htm"),
        Anchor("http://other.test/b/known-file.zip", "/b/known-file.zip"),
        Anchor("http://other.test/b/page.htm", "/b/page.htm"),
        Anchor("http://other.test/b/pack.zip", "/b/pack.zip"),
        {Kind::Image, "http://site.test/p.jpg", ""},
        {Kind::Image, "http://site.test/known-file.jpg", ""},
        {Kind::Image, "http://site.test/known-link.jpg", ""},
        {Kind::Frame, "http://site.test/f.htm", ""},
        {Kind::Frame, "http://site.test/known-link.htm", ""},
        {Kind::Frame, "http://site.test/known-file.jpg", ""},
        Anchor("http://site.test/a/pack.zip", "/a/pack.zip"),
        Anchor("file:///tmp/local.zip", "/tmp/local.zip"),
        {Kind::Image, "file:///tmp/local.jpg", ""},
        Anchor("http://site.test/a/small.zip", "/a/small.zip"),
    };
    // Both runs must begin with the same known URLs, or their rows could differ for a reason other
    // than the dropping.
    const auto preload = [](FakeTables& tables) {
        for (const char* url :
             {"http://site.test/a/known-file.zip", "http://site.test/a/known-both.zip",
              "http://other.test/b/known-file.zip", "http://site.test/known-file.jpg"})
            tables.files.insert(url);
        for (const char* url :
             {"http://site.test/a/known-link.zip", "http://site.test/a/known-both.zip",
              "http://site.test/a/known-link.htm", "http://site.test/known-link.htm",
              "http://site.test/known-link.jpg"})
            tables.links.insert(url);
    };
    // The loops give 3 * 2 * 2 * 2 = 24 projects. The page text is empty, so the second filter
    // text is never found on it.
    for (const int scope : {SCAN_ALL, SCAN_SITE, SCAN_SUBFOLDER}) {
        for (const int pictures : {0, 1}) {
            for (const int minimumKb : {0, 16}) {
                for (const char* filter : {"", "not on the page"}) {
                    ProjectRecord project = Project();
                    project.linkScope = scope;
                    project.pictureFilter = pictures;
                    project.minimumKb = minimumKb;
                    project.pictureFilterText = filter;
                    project.fileTypes[0].filterText = filter;
                    const RulePage rules = MakeRulePage(project, "", 1, 3);
                    FakeTables whole;
                    preload(whole);
                    ApplyRules(page, rules, whole);
                    FakeTables dropped;
                    preload(dropped);
                    // Dropping and applying work on the same tables, so what the first step looks
                    // up is what the rules then see.
                    std::vector<RuleElement> elements = PrepareRuleElements(page, rules);
                    DropKnownElements(elements, rules, dropped);
                    ApplyPreparedRules(elements, rules, dropped);
                    const std::string where = "scope " + std::to_string(scope) + ", pictures " +
                                              std::to_string(pictures) + ", minimum " +
                                              std::to_string(minimumKb) + ", filter " + filter;
                    EXPECT_EQ(dropped.rows, whole.rows) << where;
                    EXPECT_EQ(dropped.sizeRequests, whole.sizeRequests) << where;
                    EXPECT_EQ(dropped.skipped, whole.skipped) << where;
                    // Two empty lists would compare equal and prove nothing. The frame f.htm gives
                    // a row in whatever scope, and local.zip is a wanted file that cannot be
                    // recorded from an http start.
                    EXPECT_FALSE(whole.rows.empty()) << where;
                    EXPECT_FALSE(whole.skipped.empty()) << where;
                }
            }
        }
    }
}
