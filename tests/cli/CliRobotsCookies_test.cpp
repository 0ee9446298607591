// fennwick-cli on a site with a robots.txt and a cookie gate: without --obey-robots every page
// and file is fetched as ever and robots.txt is never asked for; with it, what the file
// disallows is neither loaded, size-checked nor downloaded, its rows end "O" and the report
// says why. Cookies that the start page sets (or that a cookies file brings) open the gate;
// --no-cookies keeps it shut.
#include <filesystem>
#include <fstream>

#include "CliFixture.h"
#include "store/ProjectTables.h"
#include "support/TestHttpServer.h"

namespace {

using Rows = std::map<std::string, std::string>;

// The body is exactly size bytes long, so the size of a downloaded file can be checked against it.
TestRoute Bytes(std::size_t size, std::string requiredCookie = {}) {
    TestRoute route;
    route.contentType = "application/octet-stream";
    route.body = std::string(size, 'r');
    route.requiredCookie = std::move(requiredCookie);
    return route;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Cuts the report down to its failure lists. find gives npos, the largest value, for a missing
// heading, so min picks the earliest heading present: 120 and npos give 120. Only when both are
// missing is the result npos, and then the text is empty.
std::string ReasonSections(const std::string& report) {
    const std::size_t from =
        std::min(report.find("\r\nFailed links\r\n"), report.find("\r\nFailed files\r\n"));
    return from == std::string::npos ? std::string() : report.substr(from);
}

// Serves a small site whose pages each show a picture of their own, so a request for a picture
// tells which page was loaded: p3.jpg can be found only through secret.html. A test calls
// ServeSite first, then Run, and afterwards compares the server's request counts with the rows and
// files of project "s".
class CliRobotsTest : public CliTest {
  protected:
    void ServeSite(const std::string& robots) {
        TestRoute rules;
        rules.contentType = "text/plain";
        rules.body = robots;
        m_server.Route("/robots.txt", rules);
        m_server.Page("/",
                      "<a href='/a.html'>a</a><a href='/private/secret.html'>s</a>"
                      "<a href='/private/open.html'>o</a><img src='/pics/p1.jpg'>"
                      "<a href='/get/pack.zip'>zip</a>");
        m_server.Page("/a.html", "<img src='/pics/p2.jpg'>");
        m_server.Page("/private/secret.html", "<img src='/pics/p3.jpg'>");
        m_server.Page("/private/open.html", "<img src='/pics/p4.jpg'>");
        for (const char* picture : {"/pics/p1.jpg", "/pics/p2.jpg", "/pics/p3.jpg", "/pics/p4.jpg"})
            m_server.Route(picture, Bytes(2000));
        m_server.Route("/get/pack.zip", Bytes(3000));
    }

    // The limits of 0 and 100 KB let the 2000 and 3000 byte bodies through, and the zip type makes
    // pack.zip a download besides the pictures. With --flat the files are expected directly in
    // "dl", without the site's folders.
    CliResult Run(const std::vector<std::string>& options) {
        std::vector<std::string> args = {
            "new",      "s",   m_server.Url("/"), "--dir", File("dl"), "--min-kb", "0",
            "--max-kb", "100", "--type",          "zip",   "--flat"};
        args.insert(args.end(), options.begin(), options.end());
        return Cli(args);
    }

    std::string U(const std::string& path) const { return m_server.Url(path); }

    TestHttpServer m_server;
};

// The rules overlap on purpose: /private/open.html matches both the Disallow of 9 characters and
// the Allow of 18, and the longer match wins. The $ ties the last pattern to the end of the path,
// so it covers /get/pack.zip.
constexpr char kRobots[] =
    "User-agent: *\n"
    "Disallow: /private/\n"
    "Allow: /private/open.html\n"
    "Disallow: /*.zip$\n";

TEST_F(CliRobotsTest, WithoutTheSettingEverythingIsFetchedAndRobotsTxtIsNeverAsked) {
    ServeSite(kRobots);
    const CliResult result = Run({});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(m_server.RequestCount("/robots.txt"), 0);
    StoreView store(Data());
    // pack.zip is linked from a page and is also a wanted file type, so it has a row here and
    // another among the files.
    const Rows links = {{U("/"), "O"},
                        {U("/a.html"), "O"},
                        {U("/private/secret.html"), "O"},
                        {U("/private/open.html"), "O"},
                        {U("/get/pack.zip"), "O"}};
    EXPECT_EQ(store.Rows(LinkTableName("s"), true), links);
    const Rows files = {
        {"first", "O"},           {U("/pics/p1.jpg"), "O"}, {U("/get/pack.zip"), "O"},
        {U("/pics/p2.jpg"), "O"}, {U("/pics/p3.jpg"), "O"}, {U("/pics/p4.jpg"), "O"}};
    EXPECT_EQ(store.Rows(FileTableName("s"), false), files);
    // Four pictures and the archive; the "first" row stands for no file on disk.
    EXPECT_EQ(FilesUnder(File("dl")).size(), 5u);
}

TEST_F(CliRobotsTest, WhatRobotsTxtDisallowsIsNeitherLoadedNorCheckedNorDownloaded) {
    ServeSite(kRobots);
    const CliResult result = Run({"--obey-robots"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(m_server.RequestCount("/robots.txt"), 1);
    EXPECT_EQ(m_server.RequestCount("/private/secret.html"), 0);
    // Nothing forbids /pics/ itself. p3.jpg stays unrequested because the only page that shows it
    // was not loaded.
    EXPECT_EQ(m_server.RequestCount("/pics/p3.jpg"), 0);
    EXPECT_EQ(m_server.RequestCount("/get/pack.zip"), 0);
    EXPECT_GT(m_server.RequestCount("/private/open.html"), 0);
    StoreView store(Data());
    const Rows links = {{U("/"), "O"},
                        {U("/a.html"), "O"},
                        {U("/private/secret.html"), "O"},
                        {U("/private/open.html"), "O"},
                        {U("/get/pack.zip"), "O"}};
    EXPECT_EQ(store.Rows(LinkTableName("s"), true), links);
    // p3.jpg has no row, as its page was never read. pack.zip keeps one that ends "O" although it
    // was not fetched, so the status alone does not prove a download; the file list below does.
    const Rows files = {{"first", "O"},
                        {U("/pics/p1.jpg"), "O"},
                        {U("/get/pack.zip"), "O"},
                        {U("/pics/p2.jpg"), "O"},
                        {U("/pics/p4.jpg"), "O"}};
    EXPECT_EQ(store.Rows(FileTableName("s"), false), files);
    const std::map<std::string, std::uintmax_t> downloaded = {
        {"p1.jpg", 2000}, {"p2.jpg", 2000}, {"p4.jpg", 2000}};
    EXPECT_EQ(FilesUnder(File("dl")), downloaded);
    ASSERT_EQ(Cli({"report", "s", File("r.txt")}).status, 0);
    // The archive is expected twice, once as a link and once as a file, matching its two rows.
    EXPECT_EQ(ReasonSections(ReadFile(File("r.txt"))),
              "\r\nFailed links\r\n\r\n" + U("/private/secret.html") +
                  " (disallowed by robots.txt)\r\n" + U("/get/pack.zip") +
                  " (disallowed by robots.txt)\r\n\r\nFailed files\r\n\r\n" + U("/get/pack.zip") +
                  " (disallowed by robots.txt)\r\n");
}

// Here the start page itself is forbidden, so the run ends with status 3 and the link table holds
// just that page's row, with no request made for it.
TEST_F(CliRobotsTest, ADisallowedStartPageEndsTheRunLikeAFailedOne) {
    ServeSite("User-agent: *\nDisallow: /\n");
    const CliResult result = Run({"--obey-robots"});
    EXPECT_EQ(result.status, 3) << result.err;
    // Only the end of the output is compared, so progress text before it may change freely.
    EXPECT_TRUE(result.out.ends_with(
        "The start page could not be loaded (disallowed by robots.txt).\n"
        "Project s is done: its start page could not be loaded (disallowed by robots.txt)\n"))
        << result.out;
    EXPECT_EQ(m_server.RequestCount("/"), 0);
    StoreView store(Data());
    EXPECT_EQ(store.Rows(LinkTableName("s"), true), (Rows{{U("/"), "O"}}));
}

TEST_F(CliRobotsTest, ASiteThatFailsToAnswerForItsRobotsTxtIsNotCrawled) {
    ServeSite("");
    TestRoute failing;
    failing.status = 500;
    // Must follow ServeSite, which sets a route for the same path; this one is meant to take its
    // place. A 500 counts as a ban on the whole site, unlike an empty robots.txt, which forbids
    // nothing.
    m_server.Route("/robots.txt", failing);
    EXPECT_EQ(Run({"--obey-robots"}).status, 3);
    EXPECT_EQ(m_server.RequestCount("/"), 0);
}

// Pictures g1.jpg and g2.jpg require the cookie gate=open. Starting at "/" obtains it from the
// server, while starting at "/plain/" shows the same pictures without setting it, so there the
// cookie has to come from elsewhere. Pictures then tells from the file rows whether the gate
// opened: "O" for arrived, "F" for refused.
class CliCookiesTest : public CliTest {
  protected:
    // The start page sets the gate's cookie; the pictures need it. "/plain/" never sets it.
    void ServeGate() {
        TestRoute start;
        start.body = "<img src='/pics/g1.jpg'><img src='/pics/g2.jpg'>";
        start.headers["Set-Cookie"] = "gate=open; Path=/";
        m_server.Route("/", start);
        m_server.Page("/plain/", "<img src='/pics/g1.jpg'><img src='/pics/g2.jpg'>");
        for (const char* picture : {"/pics/g1.jpg", "/pics/g2.jpg"})
            m_server.Route(picture, Bytes(1000, "gate=open"));
    }

    Rows Pictures() const {
        // The view lives only for this call, so the store is closed again before a test starts its
        // next child.
        StoreView store(Data());
        Rows files = store.Rows(FileTableName("c"), false);
        // This row is no picture; without it the tests can compare the map with the two picture
        // URLs alone.
        files.erase("first");
        return files;
    }

    // Each call creates project "c" anew, so a test that runs twice deletes the project in
    // between.
    CliResult Run(const std::string& start, const std::vector<std::string>& options) {
        std::vector<std::string> args = {
            "new", "c", m_server.Url(start), "--dir", File("dl"), "--min-kb", "0", "--flat"};
        args.insert(args.end(), options.begin(), options.end());
        return Cli(args);
    }

    TestHttpServer m_server;
};

TEST_F(CliCookiesTest, TheStartPagesCookieOpensTheGateUnlessCookiesAreOff) {
    ServeGate();
    ASSERT_EQ(Run("/", {}).status, 0);
    const Rows arrived = {{m_server.Url("/pics/g1.jpg"), "O"}, {m_server.Url("/pics/g2.jpg"), "O"}};
    EXPECT_EQ(Pictures(), arrived);
    ASSERT_EQ(Cli({"delete", "c"}).status, 0);
    // Removes the pictures of the first run, so that the second one starts with neither rows nor
    // files.
    std::filesystem::remove_all(File("dl"));

    // The server's request list keeps growing over both runs. The first run did send the cookie,
    // so the check below has to begin at the first request of the second run.
    const std::size_t before = m_server.Requests().size();
    // The start page still loads, but both pictures are refused, and failed files also give status
    // 3.
    EXPECT_EQ(Run("/", {"--no-cookies"}).status, 3);
    const Rows refused = {{m_server.Url("/pics/g1.jpg"), "F"}, {m_server.Url("/pics/g2.jpg"), "F"}};
    EXPECT_EQ(Pictures(), refused);
    const std::vector<RecordedRequest> requests = m_server.Requests();
    for (std::size_t i = before; i < requests.size(); ++i)
        EXPECT_EQ(requests[i].headers.count("cookie"), 0u) << requests[i].target;
}

TEST_F(CliCookiesTest, ACookiesFileOpensTheGateWithoutTheStartPage) {
    ServeGate();
    // The domain field has to match the host in the server's URLs. The tabs separate the fields,
    // and an expiry of 0 marks a session cookie, so the entry does not age.
    std::ofstream(File("cookies.txt")) << "# Netscape HTTP Cookie File\n"
                                       << "127.0.0.1\tFALSE\t/\tFALSE\t0\tgate\topen\n";
    ASSERT_EQ(Run("/plain/", {"--cookies-file", File("cookies.txt")}).status, 0);
    EXPECT_EQ(Pictures(),
              (Rows{{m_server.Url("/pics/g1.jpg"), "O"}, {m_server.Url("/pics/g2.jpg"), "O"}}));
    // The file is read, never written.
    EXPECT_EQ(ReadFile(File("cookies.txt")),
              "# Netscape HTTP Cookie File\n127.0.0.1\tFALSE\t/\tFALSE\t0\tgate\topen\n");
}

TEST_F(CliCookiesTest, ACookiesFileThatCannotBeReadIsToldAndTheRunGoesOnWithoutIt) {
    ServeGate();
    std::ofstream(File("cookies.txt")) << "127.0.0.1\tFALSE\t/\tFALSE\t0\tgate\topen\n";
    // With --no-run the project is only created, while the cookies file still exists. Removing the
    // file afterwards makes the later "run" the step that meets the missing file.
    ASSERT_EQ(Run("/plain/", {"--cookies-file", File("cookies.txt"), "--no-run"}).status, 0);
    std::filesystem::remove(File("cookies.txt"));
    const CliResult result = Cli({"run", "c"});
    // The run is not abandoned: it reaches the pictures, which are refused without the cookie, and
    // this gives the status 3 and the "F" rows below.
    EXPECT_EQ(result.status, 3);
    EXPECT_NE(result.err.find("fennwick-cli: The cookies file " + File("cookies.txt") +
                              " cannot be read: the run starts without its cookies.\n"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(Pictures(),
              (Rows{{m_server.Url("/pics/g1.jpg"), "F"}, {m_server.Url("/pics/g2.jpg"), "F"}}));
}

}  // namespace
