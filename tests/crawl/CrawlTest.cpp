// Crawls of small sites on the loopback test server, checked row by row.
#include <gtest/gtest.h>

#include <zlib.h>
#include <QByteArray>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "CrawlHarness.h"
#include "platform/Database.h"
#include "platform/PageWalk.h"
#include "platform/Url.h"
#include "store/ProjectTables.h"
#include "store/StoreFailure.h"
#include "support/TestHttpServer.h"
#include "support/TestStore.h"

namespace {

using Links = std::vector<LinkRowValues>;
using Files = std::vector<FileRowValues>;

// The body is only filler: the tests that use it depend on the content type and the exact byte
// count, not on a real picture or archive.
TestRoute Binary(std::string contentType, std::size_t size) {
    TestRoute route;
    route.contentType = std::move(contentType);
    route.body = std::string(size, 'b');
    return route;
}

std::string Gzip(const std::string& data) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer, as
    // "Content-Encoding: gzip" needs, instead of its own wrapper.
    deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest size the output can have, so one deflate call with Z_FINISH
    // completes the stream; the string is cut to the real length afterwards.
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// The harness is declared after the two servers and so is destroyed before them: crawlers still
// running are stopped while the servers they talk to exist.
class Crawl : public testing::Test {
  protected:
    TestHttpServer site;
    TestHttpServer other;  // reached as "localhost": another host
    CrawlHarness crawl;

    std::string OtherUrl(const std::string& target) const {
        return "http://localhost:" + std::to_string(other.port()) + target;
    }
};

TEST_F(Crawl, SiteGivesExpectedRows) {
    site.Page("/a/index.htm",
              "<p>Welcome</p><img src='/img/logo.jpg'><a href='pack.zip'>zip</a>"
              "<a href='page2.htm'>two</a><a href='page2.htm#top'>again</a>"
              "<a href='/b/out.htm'>out</a><a href='/z/a/deep.htm'>z</a>"
              "<iframe src='" +
                  OtherUrl("/frame.htm") + "'></iframe><a href='mailto:me@x.test'>m</a>");
    site.Route("/a/pack.zip", Binary("application/zip", 64));
    site.Page("/a/page2.htm",
              "<img src='/img/logo.jpg'><img src='/img/two.jpg'><a href='page3.htm'>3</a>"
              "<a href='index.htm'>home</a>");
    site.Page("/z/a/deep.htm", "<a href='/a/page4.htm'>4</a>");
    other.Page("/frame.htm", "<a href='/a/x.htm'>x</a><img src='/f.jpg'>");
    ProjectRecord& project = crawl.Prepare(site.Url("/a/index.htm"));
    project.linkScope = SCAN_SUBFOLDER;
    project.pictureFilter = 1;
    project.fileTypes[0].enabled = 1;
    project.fileTypes[0].extension = "zip";

    ASSERT_TRUE(crawl.Crawl());

    // /z/a/deep.htm lies in another folder that only has the same name: out of the sub-folder.
    EXPECT_EQ(crawl.Links(), (Links{{site.Url("/a/index.htm"), "O", 0, 1, 0, 1},
                                    {site.Url("/a/pack.zip"), "O", 0, 2, 1, 2},
                                    {site.Url("/a/page2.htm"), "O", 0, 3, 1, 3},
                                    {OtherUrl("/frame.htm"), "O", 0, 4, 1, 4},
                                    {site.Url("/a/page3.htm"), "O", 2, 5, 2, 5}}));
    // File IDs follow the order in which the single crawler walks the pages. The logo is on two
    // pages but gets one row, and pack.zip stands in both tables, as a link that was loaded and as
    // a file to download.
    EXPECT_EQ(crawl.Files(), (Files{{site.Url("/img/logo.jpg"), "D", 1},
                                    {site.Url("/a/pack.zip"), "D", 2},
                                    {site.Url("/img/two.jpg"), "D", 3},
                                    {OtherUrl("/f.jpg"), "D", 4}}));
    EXPECT_EQ(site.RequestCount("/a/page3.htm"), 0);  // at the depth limit: not loaded
    EXPECT_EQ(site.RequestCount("/a/pack.zip"), 1);   // loaded once as a page, no size check
    EXPECT_EQ(crawl.Run().status.queued.load(), 4);   // the four pending files
    EXPECT_EQ(site.RequestCount("/z/a/deep.htm"), 0);
    EXPECT_EQ(crawl.Run().links.lastLinkID.load(), 5);
    EXPECT_EQ(crawl.Run().files.lastFileID.load(), 4);
}

// One depth limit with the outcome it must give; the number of statuses is also the number of link
// rows expected.
struct DepthCase {
    int depth;
    std::vector<std::string> statuses;  // of index, p1, p2
    int p1Requests;
};

class CrawlDepth : public Crawl, public testing::WithParamInterface<DepthCase> {};

// With limit 1 the index is loaded and p1, at depth 1, is marked "O" without a request, so p2 is
// never found. With limit 2 p1 is loaded too and p2 is the one marked unloaded. With limit 0 this
// already happens to the start page. p3 gets no row in any of the cases.
TEST_P(CrawlDepth, LinksAtTheLimitAreSetOverWithoutLoading) {
    site.Page("/index.htm", "<a href='/p1.htm'>1</a>");
    site.Page("/p1.htm", "<a href='/p2.htm'>2</a>");
    site.Page("/p2.htm", "<a href='/p3.htm'>3</a>");
    crawl.Prepare(site.Url("/index.htm")).depth = GetParam().depth;
    ASSERT_TRUE(crawl.Crawl());
    std::vector<std::string> statuses;
    for (const LinkRowValues& row : crawl.Links())
        statuses.push_back(row.status);
    EXPECT_EQ(statuses, GetParam().statuses);
    EXPECT_EQ(site.RequestCount("/index.htm"), GetParam().depth == 0 ? 0 : 1);
    EXPECT_EQ(site.RequestCount("/p1.htm"), GetParam().p1Requests);
    // No picture or file type is on, so once each link is marked over nothing is left queued.
    EXPECT_EQ(crawl.Run().status.queued.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Depths, CrawlDepth,
                         testing::Values(DepthCase{0, {"O"}, 0}, DepthCase{1, {"O", "O"}, 0},
                                         DepthCase{2, {"O", "O", "O"}, 1}),
                         [](const testing::TestParamInfo<DepthCase>& info) {
                             return "depth_" + std::to_string(info.param.depth);
                         });

// With limits of 10 and 100 KB, 102400 bytes pass and 102401 do not, 10240 pass and 10239 do not.
// The refused pictures take no ID, so the kept ones are numbered 1 to 3 without a gap.
TEST_F(Crawl, SizeLimitsAreInclusive) {
    site.Page("/index.htm",
              "<img src='/max.jpg'><img src='/over.jpg'><img src='/min.jpg'><img src='/under.jpg'>"
              "<img src='/nolength.jpg'>");
    site.Route("/max.jpg", Binary("image/jpeg", 100 * 1024));
    site.Route("/over.jpg", Binary("image/jpeg", 100 * 1024 + 1));
    site.Route("/min.jpg", Binary("image/jpeg", 10 * 1024));
    site.Route("/under.jpg", Binary("image/jpeg", 10 * 1024 - 1));
    // These 50 bytes are far below the minimum, but without a Content-Length the size is not known
    // from the headers, and the picture is kept.
    TestRoute noLength = Binary("image/jpeg", 50);
    noLength.sendContentLength = false;
    site.Route("/nolength.jpg", noLength);
    ProjectRecord& project = crawl.Prepare(site.Url("/index.htm"));
    project.pictureFilter = 1;
    project.maximumKb = 100;
    project.minimumKb = 10;
    ASSERT_TRUE(crawl.Crawl());
    EXPECT_EQ(crawl.Files(), (Files{{site.Url("/max.jpg"), "D", 1},
                                    {site.Url("/min.jpg"), "D", 2},
                                    {site.Url("/nolength.jpg"), "D", 3}}));
}

// While the start page is held back for 400 ms, four crawlers have no row to take; they must wait
// for new rows instead of ending. Later three pages link to /4.htm, possibly recorded at the same
// time, and it must still get one row and one request.
TEST_F(Crawl, FiveCrawlersWaitForTheStartPage) {
    TestRoute slowStart;
    slowStart.body = "<a href='/1.htm'>1</a><a href='/2.htm'>2</a><a href='/3.htm'>3</a>";
    slowStart.headerDelayMs = 400;
    site.Route("/index.htm", slowStart);
    for (const char* page : {"/1.htm", "/2.htm", "/3.htm"})
        site.Page(page, "<a href='/4.htm'>4</a>");
    site.Page("/4.htm", "<p>end</p>");
    crawl.Prepare(site.Url("/index.htm")).depth = 5;
    ASSERT_TRUE(crawl.Crawl(5));
    const Links links = crawl.Links();
    ASSERT_EQ(links.size(), 5u);
    // The row at index i has ID and tail i + 1. The head is left unchecked, because which of the
    // three pages records /4.htm first depends on timing.
    for (std::size_t i = 0; i < links.size(); ++i) {
        EXPECT_EQ(links[i].status, "O") << links[i].url;
        EXPECT_EQ(links[i].id, static_cast<int>(i) + 1);
        EXPECT_EQ(links[i].tail, static_cast<int>(i) + 1);
    }
    EXPECT_EQ(links[4].url, site.Url("/4.htm"));
    EXPECT_EQ(links[4].depth, 2);
    EXPECT_EQ(site.RequestCount("/4.htm"), 1);
}

// The server accepts the request but never answers, so each attempt ends by the page time limit;
// the scaled timers let five of them fit into the harness's 45 seconds. Five crawlers share the
// one row, and the attempts are five in total, not five for each crawler.
TEST_F(Crawl, StartPageThatNeverCompletesFailsAfterFiveAttempts) {
    TestRoute hang;
    hang.hang = true;
    site.Route("/index.htm", hang);
    crawl.Prepare(site.Url("/index.htm"));
    ASSERT_TRUE(crawl.Crawl(5));
    EXPECT_EQ(crawl.Links(), (Links{{site.Url("/index.htm"), "F", 0, 1, 0, 1}}));
    EXPECT_EQ(site.RequestCount("/index.htm"), 5);
    // A page given up as "F" leaves the queued count just as a walked one does.
    EXPECT_EQ(crawl.Run().status.queued.load(), 0);
}

// An answer with an error status uses up an attempt without waiting for a time limit, and the
// start page still gets its five.
TEST_F(Crawl, ServerErrorsEndEachAttemptAtOnce) {
    TestRoute failing;
    failing.status = 503;
    site.Route("/index.htm", failing);
    crawl.Prepare(site.Url("/index.htm"));
    ASSERT_TRUE(crawl.Crawl());
    EXPECT_EQ(crawl.Links(), (Links{{site.Url("/index.htm"), "F", 0, 1, 0, 1}}));
    EXPECT_EQ(site.RequestCount("/index.htm"), 5);
}

// Only the start page has five attempts; a link found on a page is given up as "F" after three.
TEST_F(Crawl, OtherLinksGetThreeAttempts) {
    TestRoute failing;
    failing.status = 500;
    site.Page("/index.htm", "<a href='/broken.htm'>b</a>");
    site.Route("/broken.htm", failing);
    crawl.Prepare(site.Url("/index.htm"));
    ASSERT_TRUE(crawl.Crawl());
    EXPECT_EQ(crawl.Links()[1].status, "F");
    EXPECT_EQ(site.RequestCount("/broken.htm"), 3);
}

// The crawler is caught between loading the page and recording it. Since a page's rows are written
// together with its "O", the stop must leave neither a row for /next.htm nor one for the picture,
// and the start row stays "D".
TEST_F(Crawl, StopDuringTheWalkLeavesTheRowQueued) {
    TestRoute hang;
    hang.hang = true;
    site.Route("/slow.jpg", hang);
    site.Page("/index.htm", "<img src='/slow.jpg'><a href='/next.htm'>n</a>");
    ProjectRecord& project = crawl.Prepare(site.Url("/index.htm"));
    project.pictureFilter = 1;
    // A size limit makes the crawler ask the server for the picture's size during the walk, and
    // that request hangs; without a limit there would be no request to wait on.
    project.maximumKb = 100;
    crawl.Start(1);
    // The deadline only keeps the test from waiting forever; whether the request arrived is
    // decided by the assertion after the loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (site.RequestCount("/slow.jpg") == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(site.RequestCount("/slow.jpg"), 1);
    crawl.Stop();
    EXPECT_TRUE(crawl.CrawlIsOver());
    EXPECT_EQ(crawl.Links(), (Links{{site.Url("/index.htm"), "D", 0, 1, 0, 1}}));
    EXPECT_TRUE(crawl.Files().empty());
}

// A pool that goes while its crawler still waits for a page stops and joins it on its own,
// without anyone looking at the roster first.
TEST_F(Crawl, APoolThatGoesWhileACrawlerRunsStopsAndJoinsIt) {
    TestRoute hang;
    hang.hang = true;
    site.Route("/index.htm", hang);
    crawl.Prepare(site.Url("/index.htm"));
    crawl.Start(1);
    // The pool may go only after the server has seen the request, so that the crawler is certainly
    // in the middle of a load.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (site.RequestCount("/index.htm") == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(site.RequestCount("/index.htm"), 1);
    crawl.ReleasePool();
    // The roster belongs to the run's context, which the harness holds apart from the pool, so it
    // can still be asked here.
    EXPECT_TRUE(crawl.CrawlIsOver());
    EXPECT_EQ(crawl.Links(), (Links{{site.Url("/index.htm"), "D", 0, 1, 0, 1}}));
}

// A link table whose rows cannot be updated any more (as on a full disk): the first row that
// cannot be marked stops the run (run control then pauses it), the page's rows go with it, and
// its link stays "D" for the next run.
TEST_F(Crawl, ARowThatCannotBeMarkedStopsTheRun) {
    site.Page("/index.htm", "<a href='/1.htm'>1</a><a href='/2.htm'>2</a>");
    site.Page("/1.htm", "<p>one</p>");
    site.Page("/2.htm", "<p>two</p>");
    ProjectRecord& project = crawl.Prepare(site.Url("/index.htm"));
    // The trigger refuses updates only. Inserting the rows for /1.htm and /2.htm still works, so
    // it is the change of the start row to "O" that fails, and the text given to RAISE comes back
    // as the failure's reason.
    TestDb().Exec("CREATE TRIGGER refuse BEFORE UPDATE ON " + LinkTableName(project.title) +
                  " BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    crawl.Start(5);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!crawl.Run().failure.Failure() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(crawl.Run().failure.Failure().has_value());
    EXPECT_EQ(crawl.Run().failure.Failure()->access, StoreAccess::Write);
    EXPECT_EQ(crawl.Run().failure.Failure()->reason, "disk full");
    EXPECT_TRUE(crawl.Run().StopRequested());
    // The failure has already requested the run's stop; this call waits for the crawlers to end,
    // so that the tables and counters are read at rest.
    crawl.Stop();
    const Links links = crawl.Links();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].status, "D");
    // The two links inserted before the failure were rolled back, and the counters must not have
    // moved for them.
    EXPECT_EQ(crawl.Run().links.count.load(), 1);
    EXPECT_EQ(crawl.Run().links.lastLinkID.load(), 1);
    // A failure of the store is not a failed load, so the page is not requested again.
    EXPECT_EQ(site.RequestCount("/index.htm"), 1);
}

TEST_F(Crawl, CredentialsGoOnlyToTheStartHost) {
    site.Page("/index.htm", "<a href='/two.htm'>2</a><a href='" + OtherUrl("/o.htm") + "'>o</a>");
    site.Page("/two.htm", "<img src='/p.jpg'>");
    other.Page("/o.htm", "<p>other</p>");
    site.Route("/p.jpg", Binary("image/jpeg", 20));
    ProjectRecord& project = crawl.Prepare(site.Url("/index.htm"));
    project.username = "user";
    project.password = "secret";
    project.pictureFilter = 1;
    // With a limit set, the picture is requested for its size, which puts a size check among the
    // requests whose headers are examined below.
    project.maximumKb = 1;
    ASSERT_TRUE(crawl.Crawl());
    for (const RecordedRequest& request : site.Requests()) {
        EXPECT_EQ(request.headers.count("authorization"), 1u) << request.target;
    }
    ASSERT_EQ(other.Requests().size(), 1u);
    EXPECT_EQ(other.Requests()[0].headers.count("authorization"), 0u);
    const Links links = crawl.Links();
    ASSERT_EQ(links.size(), 3u);
    for (const LinkRowValues& row : links) {
        // The credentials are added for loading only; the stored URL must not contain them.
        EXPECT_EQ(row.url.find("secret"), std::string::npos) << row.url;
        EXPECT_EQ(row.status, "O");
    }
    EXPECT_EQ(crawl.Files(), (Files{{site.Url("/p.jpg"), "D", 1}}));
}

// Another port of the start host is another origin: its pages, its size checks and the page
// a redirect leads to there (with the relative links on it) never get the credentials.
TEST_F(Crawl, CredentialsStayWithTheStartOrigin) {
    // Unlike OtherUrl, other.Url keeps the server's own host name, so these links differ from the
    // start page's origin by the port alone.
    site.Page("/index.htm", "<a href='/two.htm'>2</a><a href='" + other.Url("/o.htm") +
                                "'>o</a><a href='/moved.htm'>m</a><img src='" +
                                other.Url("/far.jpg") + "'>");
    site.Page("/two.htm", "<img src='/p.jpg'>");
    TestRoute moved;
    moved.status = 302;
    moved.headers["Location"] = other.Url("/land.htm");
    site.Route("/moved.htm", moved);
    site.Route("/p.jpg", Binary("image/jpeg", 20));
    other.Page("/o.htm", "<p>other</p>");
    // Both addresses are relative and must resolve against the place the redirect led to, so they
    // are asked of the other server and not of the one that was linked.
    other.Page("/land.htm", "<a href='next.htm'>n</a><img src='near.jpg'>");
    other.Page("/next.htm", "<p>next</p>");
    other.Route("/far.jpg", Binary("image/jpeg", 20));
    other.Route("/near.jpg", Binary("image/jpeg", 20));
    ProjectRecord& project = crawl.Prepare(site.Url("/index.htm"));
    project.username = "user";
    project.password = "secret";
    project.pictureFilter = 1;
    project.maximumKb = 1;
    // /moved.htm has depth 1 and next.htm, found behind the redirect, has depth 2; the limit must
    // be 3 for next.htm to be loaded at all.
    project.depth = 3;
    ASSERT_TRUE(crawl.Crawl());
    for (const RecordedRequest& request : site.Requests())
        EXPECT_EQ(request.headers.count("authorization"), 1u) << request.target;
    std::set<std::string> otherTargets;
    for (const RecordedRequest& request : other.Requests()) {
        EXPECT_EQ(request.headers.count("authorization"), 0u) << request.target;
        otherTargets.insert(request.target);
    }
    // The header loop would pass with requests missing, so this proves that each of the five
    // targets was really asked for.
    EXPECT_EQ(otherTargets,
              (std::set<std::string>{"/o.htm", "/far.jpg", "/land.htm", "/next.htm", "/near.jpg"}));
}

// The length limit is the stored URL's: a password that makes the load URL longer than 254
// characters still loads the page, with the credentials.
TEST_F(Crawl, LongPasswordStillLoadsThePages) {
    site.Page("/index.htm", "<a href='/two.htm'>2</a>");
    site.Page("/two.htm", "<p>two</p>");
    ProjectRecord& project = crawl.Prepare(site.Url("/index.htm"));
    std::string password;
    for (int i = 0; i < 90; ++i)
        password += "p@:/#%"[i % 6];  // most of them escaped as three characters
    project.username = "ann";
    project.password = password;
    // This checks the setup itself: with a shorter load URL the test would pass without touching
    // the length limit.
    ASSERT_GT(InsertCredentials(site.Url("/index.htm"), "ann", password).size(), 254u);
    ASSERT_TRUE(crawl.Crawl());
    // The header carries the password as typed, so the escapes needed inside the URL must be
    // undone before the encoding.
    const std::string expected =
        "Basic " + QByteArray::fromStdString("ann:" + password).toBase64().toStdString();
    // One request for each page shows that the load worked on the first attempt.
    EXPECT_EQ(site.RequestCount("/index.htm"), 1);
    EXPECT_EQ(site.RequestCount("/two.htm"), 1);
    for (const RecordedRequest& request : site.Requests()) {
        ASSERT_EQ(request.headers.count("authorization"), 1u) << request.target;
        EXPECT_EQ(request.headers.at("authorization"), expected) << request.target;
    }
    for (const LinkRowValues& row : crawl.Links())
        EXPECT_EQ(row.status, "O") << row.url;
}

// A small compressed answer that inflates to a page of nothing but anchors, more than the
// walk's budget: the walk ends there as at the end of the page, and the crawl goes on.
TEST_F(Crawl, CompressedPageOfAnchorsIsWalkedUpToTheBudget) {
    // The first link lies within the budget and /after.htm behind it, so the missing row for
    // /after.htm shows where the walk ended. The filler anchors all resolve to /x, which gets a
    // single row.
    std::string html = "<a href='/first.htm'>f</a>";
    while (html.size() < 3 * 1024 * 1024)
        html += "<a href=x>";
    html += "<a href='/after.htm'>a</a>";
    // The page is a little over 3145728 bytes, which gives about 629000 items. If the budget is
    // ever raised beyond that, this stops the test before it can pass for the wrong reason.
    ASSERT_GT(html.size() / 10 * 2, kMaxMarkupItems);  // two items in every ten bytes
    TestRoute page;
    page.body = Gzip(html);
    page.headers["Content-Encoding"] = "gzip";
    site.Route("/index.htm", page);
    // At limit 1 the links found are marked "O" without being loaded, so the server needs no pages
    // for them.
    crawl.Prepare(site.Url("/index.htm")).depth = 1;
    ASSERT_TRUE(crawl.Crawl());
    EXPECT_EQ(crawl.Links(), (Links{{site.Url("/index.htm"), "O", 0, 1, 0, 1},
                                    {site.Url("/first.htm"), "O", 0, 2, 1, 2},
                                    {site.Url("/x"), "O", 0, 3, 1, 3}}));
}

// A page that came over HTTP may not lead to file URLs, neither by a link nor by a frame; only the
// start row remains.
TEST_F(Crawl, WebPagesCannotQueueLocalFiles) {
    site.Page("/index.htm",
              "<a href='file:///etc/passwd'>p</a><iframe src='file:///etc/hosts'></iframe>");
    crawl.Prepare(site.Url("/index.htm"));
    ASSERT_TRUE(crawl.Crawl());
    EXPECT_EQ(crawl.Links().size(), 1u);
}

// A start page on disk may lead to other local files and to the web as well. It is given as a
// plain path, and its relative link is stored as a file URL.
TEST_F(Crawl, LocalStartPageFollowsLocalFiles) {
    // The port is in use by this test's server, so test processes running at the same time get
    // different folders.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("fennwick-crawl-" + std::to_string(site.port()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "index.html")
        << "<a href='b.html'>b</a><a href='" << site.Url("/w.htm") << "'>w</a>";
    std::ofstream(dir / "b.html") << "<p>b</p>";
    site.Page("/w.htm", "<p>web</p>");
    crawl.Prepare((dir / "index.html").string());
    ASSERT_TRUE(crawl.Crawl());
    const Links links = crawl.Links();
    // The folder is removed before the first assertion that could leave the test early.
    std::filesystem::remove_all(dir);
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[1].url, "file://" + (dir / "b.html").string());
    for (const LinkRowValues& row : links)
        EXPECT_EQ(row.status, "O") << row.url;
}

TEST_F(Crawl, OverlongAndApostropheUrlsAreNotRecorded) {
    const std::string base = site.Url("/");
    // The filler brings the URL to exactly 254 characters, the longest that is recorded; the next
    // one has 255 and is dropped.
    const std::string fits = base + std::string(254 - base.size(), 'a');
    const std::string tooLong = base + std::string(255 - base.size(), 'b');
    // The third link is in double quotes so that its apostrophe belongs to the URL instead of
    // ending the attribute.
    site.Page("/index.htm", "<a href='" + fits + "'>1</a><a href='" + tooLong +
                                "'>2</a><a href=\"/it's.htm\">3</a>");
    crawl.Prepare(site.Url("/index.htm")).depth = 1;
    ASSERT_TRUE(crawl.Crawl());
    const Links links = crawl.Links();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[1].url, fits);
}

// A gallery of responsive and lazy pictures, with a page that shows one of them again.
class CrawlPictures : public Crawl {
  protected:
    // Each picture covers one case: a lazy one behind a placeholder, a source offered in two
    // widths, one offered in two densities, and one whose large version is too big. The second
    // page repeats the lazy picture through another attribute.
    void ServeGallery() {
        site.Page("/index.htm",
                  "<img src='/blank.gif' data-src='/full/lazy.jpg'>"
                  "<picture><source srcset='/full/wide.jpg 1600w, /small/wide.jpg 800w'>"
                  "<img src='/small/fallback.jpg' "
                  "srcset='/small/fallback.jpg 1x, /full/fallback.jpg 2x'></picture>"
                  "<img src='/small/huge.jpg' srcset='/full/huge.jpg 3x'>"
                  "<a href='/more.htm'>more</a>");
        site.Page("/more.htm",
                  "<img src='/blank.gif' data-srcset='/full/lazy.jpg 2x'>"
                  "<img src='/small/last.jpg' srcset='/full/last.jpg 2x'>");
        for (const char* path : {"/blank.gif", "/full/lazy.jpg", "/full/wide.jpg",
                                 "/small/wide.jpg", "/small/fallback.jpg", "/full/fallback.jpg",
                                 "/small/huge.jpg", "/small/last.jpg", "/full/last.jpg"})
            site.Route(path, Binary("image/jpeg", 20 * 1024));
        // This is twice the 100 KB maximum that PrepareGallery sets, so the large version is
        // refused while its small one is kept.
        site.Route("/full/huge.jpg", Binary("image/jpeg", 200 * 1024));
    }
    // The project is returned by reference, so a test can still change settings before Crawl
    // begins the run on it.
    ProjectRecord& PrepareGallery() {
        ServeGallery();
        ProjectRecord& project = crawl.Prepare(site.Url("/index.htm"));
        project.pictureFilter = 1;
        project.maximumKb = 100;
        return project;
    }
};

// Of the two widths only the 1600w one is taken, while for densities both the src picture and the
// 2x one are recorded. The lazy picture replaces its placeholder and is recorded once, although
// both pages show it.
TEST_F(CrawlPictures, ResponsivePicturesRecordTheFullSizeOnesWithoutPlaceholders) {
    PrepareGallery().responsivePictures = 1;
    ASSERT_TRUE(crawl.Crawl());
    // The size limit applies to each candidate; a picture met again is not recorded again.
    EXPECT_EQ(crawl.Files(), (Files{{site.Url("/full/lazy.jpg"), "D", 1},
                                    {site.Url("/full/wide.jpg"), "D", 2},
                                    {site.Url("/small/fallback.jpg"), "D", 3},
                                    {site.Url("/full/fallback.jpg"), "D", 4},
                                    {site.Url("/small/huge.jpg"), "D", 5},
                                    {site.Url("/small/last.jpg"), "D", 6},
                                    {site.Url("/full/last.jpg"), "D", 7}}));
    // The placeholder and the narrower version are dropped from the markup alone, without a size
    // check.
    EXPECT_EQ(site.RequestCount("/blank.gif"), 0);
    EXPECT_EQ(site.RequestCount("/small/wide.jpg"), 0);
}

// Only the plain src counts here, so the placeholder is recorded, once for both pages, and
// /full/wide.jpg is missing because it appears only in a srcset.
TEST_F(CrawlPictures, WithoutTheSettingTheRowsAreTheSrcPictures) {
    PrepareGallery();
    ASSERT_TRUE(crawl.Crawl());
    EXPECT_EQ(crawl.Links(), (Links{{site.Url("/index.htm"), "O", 0, 1, 0, 1},
                                    {site.Url("/more.htm"), "O", 0, 2, 1, 2}}));
    EXPECT_EQ(crawl.Files(), (Files{{site.Url("/blank.gif"), "D", 1},
                                    {site.Url("/small/fallback.jpg"), "D", 2},
                                    {site.Url("/small/huge.jpg"), "D", 3},
                                    {site.Url("/small/last.jpg"), "D", 4}}));
}

// The responsive setting alone must not record pictures; both pages are still crawled as links.
TEST_F(CrawlPictures, ResponsivePicturesNeedPicturesOn) {
    ProjectRecord& project = PrepareGallery();
    project.responsivePictures = 1;
    project.pictureFilter = 0;
    ASSERT_TRUE(crawl.Crawl());
    EXPECT_TRUE(crawl.Files().empty());
    EXPECT_EQ(crawl.Links().size(), 2u);
}

}  // namespace
