// The size questions of a crawl on the loopback server: one per URL and run, however many
// pages show it and however many crawlers ask at once; a HEAD first, a GET when the HEAD
// gives no size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CrawlHarness.h"
#include "support/TestHttpServer.h"

namespace {

using Files = std::vector<FileRowValues>;

TestRoute Picture(std::size_t size) {
    TestRoute route;
    route.contentType = "image/png";
    route.body = std::string(size, 'p');
    return route;
}

std::vector<std::string> MethodsFor(const TestHttpServer& server, const std::string& target) {
    std::vector<std::string> methods;
    for (const RecordedRequest& request : server.Requests()) {
        if (request.target == target)
            methods.push_back(request.method);
    }
    return methods;
}

class SizeQuestions : public testing::Test {
  protected:
    // A start page and pages 1..count, each linking to all the others and showing the
    // pictures of icons (the start page too, unless iconsOnStart is false).
    void ServeRing(int count, const std::string& icons, bool iconsOnStart = true) {
        std::string links;
        for (int i = 1; i <= count; ++i)
            links += "<a href='/p" + std::to_string(i) + ".htm'>" + std::to_string(i) + "</a>";
        site.Page("/index.htm", (iconsOnStart ? icons : "") + links);
        for (int i = 1; i <= count; ++i)
            site.Page("/p" + std::to_string(i) + ".htm", icons + links);
    }
    ProjectRecord& PrepareWithMinimum(int minimumKb) {
        ProjectRecord& project = crawl.Prepare(site.Url("/index.htm"));
        project.pictureFilter = 1;
        project.minimumKb = minimumKb;
        project.depth = 3;
        return project;
    }

    TestHttpServer site;
    CrawlHarness crawl;
};

TEST_F(SizeQuestions, APictureOnEveryPageIsAskedOncePerRun) {
    ServeRing(8, "<img src='/home.png'><img src='/big.png'>");
    site.Route("/home.png", Picture(1024));      // below the minimum: never a file row
    site.Route("/big.png", Picture(20 * 1024));  // a file row, once
    PrepareWithMinimum(16);
    ASSERT_TRUE(crawl.Crawl(5));
    EXPECT_EQ(MethodsFor(site, "/home.png"), std::vector<std::string>{"HEAD"});
    EXPECT_EQ(MethodsFor(site, "/big.png"), std::vector<std::string>{"HEAD"});
    EXPECT_EQ(crawl.Files(), (Files{{site.Url("/big.png"), "D", 1}}));
    EXPECT_EQ(site.RequestCount("/p8.htm"), 1);
}

// Pages walked at the same time that show a picture whose answer is slow: the later ones wait
// for the first one's answer instead of asking again.
TEST_F(SizeQuestions, PagesAskingAtOnceShareOneAnswer) {
    ServeRing(6, "<img src='/slow.png'>", false);
    TestRoute slow = Picture(1024);
    slow.headerDelayMs = 400;
    site.Route("/slow.png", slow);
    PrepareWithMinimum(16).depth = 2;
    ASSERT_TRUE(crawl.Crawl(6));
    EXPECT_EQ(site.RequestCount("/slow.png"), 1);
    EXPECT_TRUE(crawl.Files().empty());
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(site.RequestCount("/p" + std::to_string(i) + ".htm"), 1) << i;
}

struct HeadCase {
    const char* name;
    int headStatus;          // 0: as the GET
    bool headLength;         // the HEAD answer names the Content-Length
    bool sendContentLength;  // the GET answer names it
    std::size_t size;
    std::vector<std::string> methods;  // what the server sees for the picture
    bool recorded;                     // a file row for it (minimum 16 KB)
    bool hang = false;                 // the server never answers
};

void PrintTo(const HeadCase& c, std::ostream* out) {
    *out << c.name;
}

class SizeByHead : public SizeQuestions, public testing::WithParamInterface<HeadCase> {};

TEST_P(SizeByHead, GivesTheVerdictOfTheContentLength) {
    const HeadCase& c = GetParam();
    ServeRing(2, "<img src='/pic.png'>");
    TestRoute picture = Picture(c.size);
    picture.headStatus = c.headStatus;
    picture.headContentLength = c.headLength;
    picture.sendContentLength = c.sendContentLength;
    picture.hang = c.hang;
    site.Route("/pic.png", picture);
    PrepareWithMinimum(16);
    ASSERT_TRUE(crawl.Crawl(2));
    EXPECT_EQ(MethodsFor(site, "/pic.png"), c.methods);
    EXPECT_EQ(crawl.Files().size(), c.recorded ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SizeByHead,
    testing::Values(
        HeadCase{"head_small", 0, true, true, 1024, {"HEAD"}, false},
        HeadCase{"head_big", 0, true, true, 20 * 1024, {"HEAD"}, true},
        HeadCase{"head_refused_small", 405, true, true, 1024, {"HEAD", "GET"}, false},
        HeadCase{"head_refused_big", 405, true, true, 20 * 1024, {"HEAD", "GET"}, true},
        HeadCase{"head_without_length_small", 0, false, true, 1024, {"HEAD", "GET"}, false},
        HeadCase{"head_without_length_big", 0, false, true, 20 * 1024, {"HEAD", "GET"}, true},
        // No length at all: the size is unknown, and an unknown size is recorded.
        HeadCase{"no_length_anywhere", 0, false, false, 1024, {"HEAD", "GET"}, true},
        // A HEAD without any answer ends the question within its one time limit.
        HeadCase{"no_answer", 0, true, true, 1024, {"HEAD"}, true, true}),
    [](const testing::TestParamInfo<HeadCase>& info) { return std::string(info.param.name); });

// A HEAD answered in full leaves its connection open for the next question.
TEST_F(SizeQuestions, HeadAnswersKeepTheirConnection) {
    std::string icons;
    for (int i = 0; i < 12; ++i) {
        icons += "<img src='/i" + std::to_string(i) + ".png'>";
        site.Route("/i" + std::to_string(i) + ".png", Picture(1024));
    }
    site.Page("/index.htm", icons);
    PrepareWithMinimum(16);
    ASSERT_TRUE(crawl.Crawl(1));
    EXPECT_EQ(site.Requests().size(), 13u);
    // At most one connection for each of the eight parallel questions, and one for the page.
    EXPECT_LE(site.ConnectionCount(), 9);
}

}  // namespace
