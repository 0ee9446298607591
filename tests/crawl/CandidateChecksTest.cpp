// The selection rules' tests on one candidate: scope, file types, filter texts, sizes.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "crawl/CandidateChecks.h"

namespace {

// The start URL is fixed in folder /a/ on port 80, so the cases differ only in scope and in the
// URL judged against it. The scope is a plain int so that a value outside the SCAN_ constants,
// such as 7, can be passed too.
ProjectRecord ScopedProject(int scope) {
    ProjectRecord project;
    project.startUrl = "http://site.test/a/index.htm";
    project.linkScope = scope;
    return project;
}

// The url is judged against the start URL that ScopedProject sets. The rows are filled by
// position, so the order of the fields matters.
struct ScopeCase {
    int scope;
    const char* url;
    bool inScope;
};

// The plain TESTs below reuse this suite name without the fixture. That works because the
// instantiated suite is registered as Cases/LinkScope, so gtest never sees two fixture classes
// under one suite name.
class LinkScope : public testing::TestWithParam<ScopeCase> {};

TEST_P(LinkScope, FollowsScanLinks) {
    EXPECT_EQ(InLinkScope(ScopedProject(GetParam().scope), GetParam().url), GetParam().inScope)
        << "scope " << GetParam().scope << " url " << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkScope,
    testing::Values(ScopeCase{SCAN_ALL, "http://elsewhere.test/x.htm", true},
                    ScopeCase{7, "http://elsewhere.test/x.htm", true},  // unknown acts as all
                    ScopeCase{SCAN_SITE, "http://site.test/z/q.htm", true},
                    ScopeCase{SCAN_SITE, "http://SITE.test:80/z/q.htm", true},
                    ScopeCase{SCAN_SITE, "http://elsewhere.test/a/q.htm", false},
                    ScopeCase{SCAN_SITE, "http://site.test:8080/a/q.htm", false},
                    ScopeCase{SCAN_SITE, "https://site.test/a/q.htm", false},  // port 443
                    ScopeCase{SCAN_SITE, "https://site.test:80/a/q.htm", true},
                    ScopeCase{SCAN_SITE, "http://www.site.test/a/q.htm", false},
                    ScopeCase{SCAN_SUBFOLDER, "http://site.test/a/b/x.htm", true},
                    ScopeCase{SCAN_SUBFOLDER, "http://site.test/a/", true},
                    ScopeCase{SCAN_SUBFOLDER, "http://Site.TEST/a/x.htm", true},
                    ScopeCase{SCAN_SUBFOLDER, "http://site.test:80/a/x.htm?q=1", true},
                    ScopeCase{SCAN_SUBFOLDER, "http://site.test/z/a/y.htm", false},
                    ScopeCase{SCAN_SUBFOLDER, "http://site.test/other/a/x.htm", false},
                    ScopeCase{SCAN_SUBFOLDER, "http://site.test/search?q=/a/", false},
                    ScopeCase{SCAN_SUBFOLDER, "http://site.test/s.htm?/a/b/", false},
                    ScopeCase{SCAN_SUBFOLDER, "http://site.test/a", false},
                    ScopeCase{SCAN_SUBFOLDER, "http://site.test/a2/x.htm", false},
                    ScopeCase{SCAN_SUBFOLDER, "http://site.test/a/../b/x.htm", false},
                    ScopeCase{SCAN_SUBFOLDER, "http://site.test/a/%2e%2E/b/x.htm", false},
                    ScopeCase{SCAN_SUBFOLDER, "http://site.test/b/x.htm", false},
                    ScopeCase{SCAN_SUBFOLDER, "http://site.test/A/x.htm", false},
                    ScopeCase{SCAN_SUBFOLDER, "http://site.test:8080/a/x.htm", false},
                    ScopeCase{SCAN_SUBFOLDER, "https://site.test/a/x.htm", false},
                    ScopeCase{SCAN_SUBFOLDER, "https://site.test:80/a/x.htm", false},
                    ScopeCase{SCAN_SUBFOLDER, "ftp://site.test/a/x.htm", false},
                    ScopeCase{SCAN_SUBFOLDER, "http://other.test/a/x.htm", false}));

// The folder of a start URL with a query is taken from its path alone.
TEST(LinkScope, StartFolderIgnoresTheStartQuery) {
    ProjectRecord project = ScopedProject(SCAN_SUBFOLDER);
    // The last slash of the whole URL lies in the query. The folder must still come out as /docs/,
    // so cutting at that last slash without dropping the query first would refuse page.htm.
    project.startUrl = "http://site.test/docs/index.htm?from=/x/";
    EXPECT_TRUE(InLinkScope(project, "http://site.test/docs/page.htm"));
    EXPECT_TRUE(InLinkScope(project, "http://site.test/docs/index.htm?from=/y/"));
    EXPECT_FALSE(InLinkScope(project, "http://site.test/x/page.htm"));
}

TEST(LinkScope, LocalStartPathIsComparedAsItsFileUrl) {
    ProjectRecord project = ScopedProject(SCAN_SUBFOLDER);
    project.startUrl = "/tmp/site/a/index.html";
    EXPECT_TRUE(InLinkScope(project, "file:///tmp/site/a/b/page.html"));
    EXPECT_FALSE(InLinkScope(project, "file:///tmp/site/other/page.html"));
    EXPECT_FALSE(InLinkScope(project, "http://example.test/a/page.html"));
    // A file URL here has no host to differ in, so under site scope the folder refused above is
    // accepted.
    project.linkScope = SCAN_SITE;
    EXPECT_TRUE(InLinkScope(project, "file:///tmp/site/other/page.html"));
}

// With no host to compare, the answer is a plain false, neither a match nor an exception.
TEST(LinkScope, UncrackableUrlIsOutsideSiteScope) {
    EXPECT_FALSE(InLinkScope(ScopedProject(SCAN_SITE), "http://"));
}

// The expectedType is the position in project.fileTypes counted from 1, and 0 means that no type
// matched.
struct FileTypeCase {
    const char* pathname;
    const char* pageText;
    int expectedType;
};

class FileTypes : public testing::TestWithParam<FileTypeCase> {};

TEST_P(FileTypes, MatchExtensionAndFilterTextWithCase) {
    ProjectRecord project;
    // Slot 2 needs "manual" in the page text and slot 3 is switched off. Slot 4 is in use with an
    // empty extension, which must not match a file without one, as /d/noext checks.
    project.fileTypes = {
        {{1, "zip", ""}, {1, "pdf", "manual"}, {0, "mp3", ""}, {1, "", ""}, {}, {}}};
    EXPECT_EQ(MatchingFileType(project, GetParam().pathname, GetParam().pageText),
              GetParam().expectedType);
}

// Only the extension of the last path component counts: pack.zip.txt is a txt, and the dot in
// /d.zip/pack belongs to a folder.
INSTANTIATE_TEST_SUITE_P(Cases, FileTypes,
                         testing::Values(FileTypeCase{"/d/pack.zip", "", 1},
                                         FileTypeCase{"/d/PACK.ZIP", "", 0},
                                         FileTypeCase{"/d/pack.zip.txt", "", 0},
                                         FileTypeCase{"/d.zip/pack", "", 0},
                                         FileTypeCase{"/d/guide.pdf", "the user manual", 2},
                                         FileTypeCase{"/d/guide.pdf", "the user Manual", 0},
                                         FileTypeCase{"/d/song.mp3", "", 0},  // type not in use
                                         FileTypeCase{"/d/noext", "", 0}));

// Both slash and backslash separate components. The extension comes back without its dot and with
// its case kept, and the directory keeps its trailing separator.
TEST(ExtensionOf, SplitsLikeAPathSplitter) {
    EXPECT_EQ(ExtensionOf("/a.b/c"), "");
    EXPECT_EQ(ExtensionOf("/a/c."), "");
    EXPECT_EQ(ExtensionOf("/a/.zip"), "zip");
    EXPECT_EQ(ExtensionOf("\\a\\b.Zip"), "Zip");
    EXPECT_EQ(DirectoryOf("/a/b/x.htm"), "/a/b/");
    EXPECT_EQ(DirectoryOf("x.htm"), "");
}

// An empty length means the size is not known, which is a different case from a length of 0.
struct SizeCase {
    std::optional<std::uint64_t> length;
    SizeVerdict expected;
};

class SizeLimits : public testing::TestWithParam<SizeCase> {};

// A kilobyte is 1024 bytes and both limits belong to the allowed range: 102400 bytes pass and
// 102401 do not, 10240 pass and 10239 do not.
TEST_P(SizeLimits, AreInclusiveKilobytes) {
    ProjectRecord project;
    project.maximumKb = 100;
    project.minimumKb = 10;
    EXPECT_EQ(JudgeSize(GetParam().length, project), GetParam().expected);
}

// The last row is 4 GiB, whose low 32 bits are all zero. Cut to 32 bits it would read as 0 and be
// judged below the minimum.
INSTANTIATE_TEST_SUITE_P(Cases, SizeLimits,
                         testing::Values(SizeCase{100 * 1024, SIZE_WITHIN},
                                         SizeCase{100 * 1024 + 1, SIZE_ABOVE_MAXIMUM},
                                         SizeCase{10 * 1024, SIZE_WITHIN},
                                         SizeCase{10 * 1024 - 1, SIZE_BELOW_MINIMUM},
                                         SizeCase{std::nullopt, SIZE_UNKNOWN},
                                         SizeCase{0x1'0000'0000ULL, SIZE_ABOVE_MAXIMUM}));

// SIZE_UNKNOWN is for projects that set a limit; without one a missing length is within. A maximum
// left unset is no ceiling, so 1 GiB passes when only a minimum is given.
TEST(SizeLimits, NoLimitsNeedNoLength) {
    ProjectRecord project;
    EXPECT_EQ(JudgeSize(std::nullopt, project), SIZE_WITHIN);
    project.minimumKb = 1;
    EXPECT_EQ(JudgeSize(1u << 30, project), SIZE_WITHIN);  // only a minimum
}

// The longest URL accepted has 254 characters.
TEST(UrlTests, LengthAndApostrophe) {
    EXPECT_TRUE(FitsLength(std::string(254, 'x')));
    EXPECT_FALSE(FitsLength(std::string(255, 'x')));
    EXPECT_TRUE(HasApostrophe("http://s.test/it's.htm"));
    EXPECT_FALSE(HasApostrophe("http://s.test/its.htm"));
}

// The flag admits file URLs and nothing more. The loop passes true so that each refusal is down to
// the scheme itself.
TEST(UrlTests, OnlyFetchableSchemes) {
    EXPECT_TRUE(IsFetchable("http://s.test/", false));
    EXPECT_TRUE(IsFetchable("https://s.test/", false));
    EXPECT_TRUE(IsFetchable("ftp://s.test/f", false));
    EXPECT_FALSE(IsFetchable("file:///etc/passwd", false));
    EXPECT_TRUE(IsFetchable("file:///tmp/site/b.htm", true));
    for (const char* url : {"mailto:a@b.test", "javascript:void(0)", "data:text/plain,x", "tel:123",
                            "news:comp.lang"}) {
        EXPECT_FALSE(IsFetchable(url, true)) << url;
    }
}

// A bare absolute path and a file URL both count as a local start.
TEST(UrlTests, LocalStartUrls) {
    EXPECT_TRUE(StartsFromLocalFile("/tmp/site/index.html"));
    EXPECT_TRUE(StartsFromLocalFile("file:///tmp/site/index.html"));
    EXPECT_FALSE(StartsFromLocalFile("http://site.test/"));
}

// An empty filter applies even to an empty page, in line with the zip slot above, which matches
// without page text.
TEST(FilterText, IsACaseSensitiveSubstringOfThePageText) {
    EXPECT_TRUE(FilterTextApplies("", ""));
    EXPECT_TRUE(FilterTextApplies("manual", "a manual here"));
    EXPECT_FALSE(FilterTextApplies("manual", "a Manual here"));
}

}  // namespace
