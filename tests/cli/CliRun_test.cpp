// fennwick-cli running projects against the loopback server: to "Accomplished!", paused by
// SIGINT and continued, killed with SIGKILL and resumed without loss, refused while another
// program holds the run lock, and the retry of failed files.
#include <QLockFile>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "CliFixture.h"
#include "store/ProjectTables.h"
#include "support/TestHttpServer.h"
#include "support/WaitFor.h"

namespace {

using namespace std::chrono_literals;

TestRoute Bytes(std::size_t size, int chunkDelayMs = 0) {
    TestRoute route;
    route.contentType = "application/octet-stream";
    route.body = std::string(size, 'z');
    route.chunkDelayMs = chunkDelayMs;
    route.chunkSize = 1024;
    return route;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The end of a finished run's standard output: "Accomplished!", the counts, the caption.
std::string Finish(const std::string& title, const std::string& counts) {
    return "Accomplished!\n" + counts + "Project " + title + " is done\n";
}

class CliRunTest : public CliTest {
  protected:
    // Three pages in two folders, five files (one slow), one of them shared by two pages.
    void ServeSite(int slowChunkDelayMs) {
        m_server.Page("/",
                      "<a href='/a/one.html'>1</a><a href='/a/b/two.html'>2</a>"
                      "<img src='/pics/p1.jpg'><a href='/get/pack.zip'>zip</a>");
        m_server.Page("/a/one.html",
                      "<img src='/pics/p1.jpg'><img src='/pics/p2.jpg'>"
                      "<a href='/a/b/two.html'>2</a>");
        m_server.Page("/a/b/two.html", "<img src='/pics/p3.jpg'><a href='/get/slow.zip'>s</a>");
        m_server.Route("/pics/p1.jpg", Bytes(3000));
        m_server.Route("/pics/p2.jpg", Bytes(5000));
        m_server.Route("/pics/p3.jpg", Bytes(7000));
        m_server.Route("/get/pack.zip", Bytes(9000));
        m_server.Route("/get/slow.zip", Bytes(60000, slowChunkDelayMs));
    }

    std::vector<std::string> NewArgs(const std::string& data, const std::string& dir) const {
        return {"--data-dir", data, "new",    "s",   m_server.Url("/"), "--dir", dir,
                "--min-kb",   "0",  "--type", "zip", "--downloads",     "3"};
    }

    TestHttpServer m_server;
};

TEST_F(CliRunTest, NewRunsToAccomplished) {
    ServeSite(0);
    const CliResult result = RunCli(NewArgs(Data(), File("dl")), Home());
    ASSERT_EQ(result.status, 0) << result.err;
    // Standard output is no terminal: the whole run's log is there, and nothing else is on
    // standard error.
    EXPECT_TRUE(result.out.starts_with("Project s is running\n")) << result.out;
    EXPECT_TRUE(result.out.ends_with(Finish("s", "5 file(s) downloaded, 0 failed.\n")))
        << result.out;
    for (const char* file :
         {"/pics/p1.jpg", "/pics/p2.jpg", "/pics/p3.jpg", "/get/pack.zip", "/get/slow.zip"})
        EXPECT_TRUE(Contains(result.out, "Complete  " + m_server.Url(file) + "\n")) << file;
    EXPECT_EQ(result.err, "");
    const std::map<std::string, std::uintmax_t> expected = {{"pics/p1.jpg", 3000},
                                                            {"pics/p2.jpg", 5000},
                                                            {"pics/p3.jpg", 7000},
                                                            {"get/pack.zip", 9000},
                                                            {"get/slow.zip", 60000}};
    EXPECT_EQ(FilesUnder(File("dl")), expected);

    StoreView store(Data());
    const auto links = store.Rows(LinkTableName("s"), true);
    EXPECT_EQ(links.size(), 5u);  // three pages and the two zip anchors
    for (const auto& [url, status] : links)
        EXPECT_EQ(status, "O") << url;
    const auto files = store.Rows(FileTableName("s"), false);
    EXPECT_EQ(files.size(), 6u);  // with the placeholder "first"
    for (const auto& [url, status] : files)
        EXPECT_EQ(status, "O") << url;
}

// However many crawlers walk the site, the same pages and files are recorded and fetched.
TEST_F(CliRunTest, TheCrawlerCountChangesNoRow) {
    ServeSite(0);
    std::map<std::string, std::string> links;
    std::map<std::string, std::string> files;
    for (const std::string count : {"", "1", "20"}) {
        const std::string data = NewDataDir("data" + count);
        std::vector<std::string> args = NewArgs(data, File("dl" + count));
        if (!count.empty())
            args.insert(args.end(), {"--crawlers", count});
        const CliResult result = RunCli(args, Home());
        ASSERT_EQ(result.status, 0) << count << result.err;
        EXPECT_EQ(FilesUnder(File("dl" + count)).size(), 5u) << count;
        StoreView store(data);
        if (count.empty()) {
            links = store.Rows(LinkTableName("s"), true);
            files = store.Rows(FileTableName("s"), false);
            EXPECT_EQ(links.size(), 5u);
            continue;
        }
        EXPECT_EQ(store.Rows(LinkTableName("s"), true), links) << count;
        EXPECT_EQ(store.Rows(FileTableName("s"), false), files) << count;
    }
    // Every page and file once per run, p1.jpg too, which two pages show; pack.zip is also a
    // link, loaded as a page (up to its headers) besides its download.
    for (const char* target : {"/", "/a/one.html", "/a/b/two.html", "/pics/p1.jpg", "/pics/p2.jpg",
                               "/pics/p3.jpg", "/get/slow.zip"})
        EXPECT_EQ(m_server.RequestCount(target), 3) << target;
    EXPECT_EQ(m_server.RequestCount("/get/pack.zip"), 6);
}

// A "Crawlers" in the settings file that is out of range keeps the default and says so.
TEST_F(CliRunTest, AnInvalidCrawlerSettingIsReportedAndTheRunGoesOn) {
    ServeSite(0);
    const std::string config = Home() + "/.config/QJ fennwick";
    std::filesystem::create_directories(config);
    std::ofstream(config + "/QJ fennwick.conf") << "[Settings]\nCrawlers=65\n";
    const CliResult result = RunCli(NewArgs(Data(), File("dl")), Home());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(Contains(result.err, "Crawlers=65")) << result.err;
    EXPECT_EQ(FilesUnder(File("dl")).size(), 5u);
    // The option wins over the file, whose value is then not read at all.
    const CliResult overridden =
        RunCli({"--data-dir", Data(), "run", "s", "--crawlers", "2"}, Home());
    EXPECT_FALSE(Contains(overridden.err, "Crawlers=65")) << overridden.err;
}

// A run that ends with failed rows is done with failures: status 3, the counts after
// "Accomplished!" say what failed, the done caption says when the start page failed, and the
// report ends with the links and files that failed and the wanted files that were skipped,
// each with its reason. 0 only when nothing failed.
struct FinishCase {
    const char* name;
    std::string start;                 // the start URL's path; "refused" and "tls" stand for those
    std::vector<std::string> options;  // after --flat --no-pictures --type zip --min-kb 0
    int status;
    const char* counts;   // the lines after "Accomplished!"
    const char* caption;  // what follows "Project t is done"
    std::string tail;     // the report's sections of reasons; HOST is the server's host:port
};

void PrintTo(const FinishCase& c, std::ostream* out) {
    *out << c.name;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The report from its first section of reasons on; "" when it has none.
std::string ReasonSections(const std::string& report) {
    std::size_t from = std::string::npos;
    for (const char* heading :
         {"\r\nFailed links\r\n", "\r\nFailed files\r\n", "\r\nSkipped files\r\n"})
        from = std::min(from, report.find(heading));
    return from == std::string::npos ? std::string() : report.substr(from);
}

class CliFinishTest : public CliRunTest, public testing::WithParamInterface<FinishCase> {
  protected:
    void ServeFailures() {
        TestRoute unavailable;
        unavailable.status = 503;
        unavailable.body = "<a href='/x.zip'>x</a>";
        m_server.Route("/503.html", unavailable);
        m_server.Page("/good.html", "<a href='/f/one.zip'>1</a><a href='/f/two.zip'>2</a>");
        m_server.Route("/f/one.zip", Bytes(2000));
        m_server.Route("/f/two.zip", Bytes(3000));
        m_server.Page("/missing.html", "<a href='/f/gone.zip'>1</a><a href='/f/lost.zip'>2</a>");
        m_server.Page("/mixed.html",
                      "<a href='/f/one.zip'>1</a><a href='/f/gone.zip'>2</a>"
                      "<a href='/503.html'>3</a>");
        ServeEveryKind();
    }
    // A page with a file of each outcome and a wanted file of each kind of skip, for
    // --picture-filter gallery --type pdf:manual --min-kb 1 --max-kb 4 --depth 1 (which
    // loads no page but the start page).
    void ServeEveryKind() {
        m_server.Page("/all.html",
                      "<p>the page text</p><img src='/p/pic.jpg'>"
                      "<a href='/f/one.zip'>ok</a><a href='/f/gone.zip'>404</a>"
                      "<a href='/f/busy.zip'>503</a><a href='/f/reset.zip'>reset</a>"
                      "<a href='/f/cut.zip'>cut</a><a href='/f/small.zip'>small</a>"
                      "<a href='/f/big.zip'>big</a><a href='/f/guide.pdf'>pdf</a>"
                      "<a href='file:///tmp/local.zip'>local</a>"
                      "<a href='/f/" +
                          std::string(240, 'l') +
                          ".zip'>long</a>"
                          "<a href=\"/f/it's.zip\">apostrophe</a>");
        TestRoute busy;
        busy.status = 503;
        busy.contentType = "application/octet-stream";
        m_server.Route("/f/busy.zip", busy);
        TestRoute reset;
        reset.resetConnection = true;
        m_server.Route("/f/reset.zip", reset);
        TestRoute cut = Bytes(3000);
        cut.cutAfter = 1000;
        cut.supportRange = false;
        m_server.Route("/f/cut.zip", cut);
        m_server.Route("/f/small.zip", Bytes(100));
        m_server.Route("/f/big.zip", Bytes(5000));
    }
    std::string StartUrl(const std::string& start) const {
        if (start == "refused")
            return "http://127.0.0.1:1/";
        if (start == "tls")
            return "https://" + m_server.HostPort() + "/good.html";
        return m_server.Url(start);
    }
    // "HOST" stands for the server's host and port.
    std::string OnServer(std::string text) const {
        constexpr std::string_view kHost = "HOST";
        for (std::size_t at = text.find(kHost); at != std::string::npos; at = text.find(kHost, at))
            text.replace(at, kHost.size(), m_server.HostPort());
        return text;
    }
};

TEST_P(CliFinishTest, ExitStatusTellsWhetherAnythingFailed) {
    ServeFailures();
    const FinishCase& c = GetParam();
    std::vector<std::string> args = {
        "new",    "t",   StartUrl(c.start), "--dir", File("dl"), "--flat", "--no-pictures",
        "--type", "zip", "--min-kb",        "0"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliResult result = Cli(args);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_TRUE(result.out.ends_with("Accomplished!\n" + std::string(c.counts) +
                                     "Project t is done" + std::string(c.caption) + "\n"))
        << result.out;
    EXPECT_EQ(result.err, "");
    ASSERT_EQ(Cli({"report", "t", File("r.txt")}).status, 0);
    EXPECT_EQ(ReasonSections(ReadFile(File("r.txt"))), OnServer(c.tail));
}

const std::vector<std::string> kEveryKind = {
    "--pictures", "--picture-filter", "gallery", "--type",  "pdf:manual", "--min-kb",
    "1",          "--max-kb",         "4",       "--depth", "1"};

INSTANTIATE_TEST_SUITE_P(
    Outcomes, CliFinishTest,
    testing::Values(
        FinishCase{"everything_downloaded",
                   "/good.html",
                   {},
                   0,
                   "2 file(s) downloaded, 0 failed.\n",
                   "",
                   ""},
        FinishCase{"start_url_refused",
                   "refused",
                   {},
                   3,
                   "0 file(s) downloaded, 0 failed.\n"
                   "The start page could not be loaded (connection refused).\n",
                   ": its start page could not be loaded (connection refused)",
                   "\r\nFailed links\r\n\r\nhttp://127.0.0.1:1/ (connection refused)\r\n"},
        FinishCase{"start_page_404",
                   "/nothere.html",
                   {},
                   3,
                   "0 file(s) downloaded, 0 failed.\nThe start page could not be loaded (404).\n",
                   ": its start page could not be loaded (404)",
                   "\r\nFailed links\r\n\r\nhttp://HOST/nothere.html (404)\r\n"},
        FinishCase{"start_page_503",
                   "/503.html",
                   {},
                   3,
                   "0 file(s) downloaded, 0 failed.\nThe start page could not be loaded (503).\n",
                   ": its start page could not be loaded (503)",
                   "\r\nFailed links\r\n\r\nhttp://HOST/503.html (503)\r\n"},
        FinishCase{"start_page_tls_fails",
                   "tls",
                   {},
                   3,
                   "0 file(s) downloaded, 0 failed.\n"
                   "The start page could not be loaded (TLS error).\n",
                   ": its start page could not be loaded (TLS error)",
                   "\r\nFailed links\r\n\r\nhttps://HOST/good.html (TLS error)\r\n"},
        FinishCase{"every_file_fails",
                   "/missing.html",
                   {},
                   3,
                   "0 file(s) downloaded, 2 failed.\n",
                   "",
                   "\r\nFailed links\r\n\r\nhttp://HOST/f/gone.zip (404)\r\nhttp://HOST/f/lost.zip "
                   "(404)\r\n"
                   "\r\nFailed files\r\n\r\nhttp://HOST/f/gone.zip (404)\r\nhttp://HOST/f/lost.zip "
                   "(404)\r\n"},
        FinishCase{
            "a_file_and_a_page_fail",
            "/mixed.html",
            {},
            3,
            "1 file(s) downloaded, 1 failed.\n1 page(s) could not be loaded.\n",
            "",
            "\r\nFailed links\r\n\r\nhttp://HOST/f/gone.zip (404)\r\nhttp://HOST/503.html (503)\r\n"
            "\r\nFailed files\r\n\r\nhttp://HOST/f/gone.zip (404)\r\n"},
        FinishCase{"every_kind_of_failure_and_skip", "/all.html", kEveryKind, 3,
                   "1 file(s) downloaded, 4 failed.\n", "",
                   "\r\nFailed files\r\n\r\n"
                   "http://HOST/f/gone.zip (404)\r\n"
                   "http://HOST/f/busy.zip (503)\r\n"
                   "http://HOST/f/reset.zip (connection lost)\r\n"
                   "http://HOST/f/cut.zip (cut short)\r\n"
                   "\r\nSkipped files\r\n\r\n"
                   "http://HOST/p/pic.jpg (filter text not on the page)\r\n"
                   "http://HOST/f/small.zip (below the minimum size)\r\n"
                   "http://HOST/f/big.zip (above the maximum size)\r\n"
                   "http://HOST/f/guide.pdf (filter text not on the page)\r\n"
                   "file:///tmp/local.zip (out of scope)\r\n"
                   "http://HOST/f/" +
                       std::string(240, 'l') +
                       ".zip (URL too long)\r\n"
                       "http://HOST/f/it's.zip (apostrophe in URL)\r\n"}),
    [](const testing::TestParamInfo<FinishCase>& info) { return std::string(info.param.name); });

// Ctrl+C and SIGTERM pause the project exactly as Pause does.
class CliSignalTest : public CliRunTest, public testing::WithParamInterface<int> {};

TEST_P(CliSignalTest, SignalPausesAndRunContinues) {
    ServeSite(40);
    CliProcess first(NewArgs(Data(), File("dl")), Home());
    ASSERT_TRUE(WaitFor([&] { return m_server.RequestCount("/get/slow.zip") > 0; }));
    first.Signal(GetParam());
    CliResult result = first.Wait();
    ASSERT_EQ(result.status, 130) << result.err;
    EXPECT_TRUE(result.out.ends_with("Project s is paused\n")) << result.out;
    EXPECT_FALSE(Contains(result.out, "Accomplished!")) << result.out;
    {
        StoreView store(Data());
        EXPECT_EQ(store.Rows(FileTableName("s"), false)[m_server.Url("/get/slow.zip")], "D");
    }
    m_server.Route("/get/slow.zip", Bytes(60000));
    result = Cli({"run", "s"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(result.out.ends_with(Finish("s", "5 file(s) downloaded, 0 failed.\n")))
        << result.out;
    EXPECT_EQ(FilesUnder(File("dl"))["get/slow.zip"], 60000u);
}

INSTANTIATE_TEST_SUITE_P(Signals, CliSignalTest, testing::Values(SIGINT, SIGTERM));

// A run killed at any moment loses no committed row: the next run ends with the same rows
// and files as a run that was never interrupted.
class CliResumeTest : public CliRunTest {
  protected:
    // Runs the site once to its end for reference, then again until killNow holds, kills it
    // and lets "run" continue it. options: more options of "new".
    void ExpectKilledRunToResumeLikeTheReference(
        const std::function<bool(int requestsBefore)>& killNow,
        const std::vector<std::string>& options = {}) {
        const auto args = [&](const std::string& data, const std::string& dir) {
            std::vector<std::string> all = NewArgs(data, dir);
            all.insert(all.end(), options.begin(), options.end());
            return all;
        };
        const CliResult reference = RunCli(args(NewDataDir("ref-data"), File("ref-dl")), Home());
        ASSERT_EQ(reference.status, 0) << reference.err;
        const int requestsBefore = static_cast<int>(m_server.Requests().size());

        CliProcess killed(args(Data(), File("dl")), Home());
        ASSERT_TRUE(WaitFor([&] { return killNow(requestsBefore); }));
        killed.Signal(SIGKILL);
        ASSERT_EQ(killed.Wait().status, 128 + SIGKILL);

        const CliResult resumed = Cli({"run", "s"});
        ASSERT_EQ(resumed.status, 0) << resumed.err;
        EXPECT_EQ(FilesUnder(File("dl")), FilesUnder(File("ref-dl")));
        std::map<std::string, std::string> refLinks, refFiles;
        {
            StoreView store(File("ref-data"));
            refLinks = store.Rows(LinkTableName("s"), true);
            refFiles = store.Rows(FileTableName("s"), false);
        }
        StoreView store(Data());
        EXPECT_EQ(store.Rows(LinkTableName("s"), true), refLinks);
        EXPECT_EQ(store.Rows(FileTableName("s"), false), refFiles);
    }
};

class CliKillTest : public CliResumeTest, public testing::WithParamInterface<int> {};

TEST_P(CliKillTest, KilledRunResumesToTheSameResult) {
    ServeSite(5);
    ExpectKilledRunToResumeLikeTheReference([&](int requestsBefore) {
        return static_cast<int>(m_server.Requests().size()) >= requestsBefore + GetParam();
    });
}

// Killed while a file is half written: its worker started only after the tick that placed
// it had stored its local path, so the next run continues that file instead of saving it
// again under another name.
TEST_F(CliResumeTest, KilledWhileAFileIsWrittenContinuesItUnderItsName) {
    ServeSite(20);
    ExpectKilledRunToResumeLikeTheReference(
        [&](int) {
            std::error_code error;
            for (const auto& entry :
                 std::filesystem::recursive_directory_iterator(File("dl"), error)) {
                if (entry.path().filename() == "slow.zip" && entry.is_regular_file() &&
                    entry.file_size() > 0)
                    return true;
            }
            return false;
        },
        {"--existing", "rename"});
}

INSTANTIATE_TEST_SUITE_P(AfterRequests, CliKillTest, testing::Values(1, 4, 7));

TEST_F(CliRunTest, ARunLockHeldElsewhereRefusesToRun) {
    ServeSite(0);
    ASSERT_EQ(Cli({"new", "t", m_server.Url("/"), "--no-run"}).status, 0);
    QLockFile other(QString::fromStdString(Data() + "/QJfenn.qjf.lock"));
    ASSERT_TRUE(other.tryLock(0));
    CliResult result = Cli({"run", "t"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(Contains(result.err, "Another program is running a project on this database."));
    result = Cli({"new", "u", m_server.Url("/")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(Cli({"list"}).out, "t\n");
    EXPECT_EQ(m_server.RequestCount("/"), 0);
}

// While one fennwick-cli runs a project, another one neither edits nor deletes projects of
// that database: it says so, exits 1 and leaves every row as it was.
TEST_F(CliRunTest, SettingsAndDeleteAreRefusedWhileAnotherProgramRuns) {
    // A download that never ends, and never stalls either, keeps the run going until the
    // signal, however long the other program's commands take.
    TestRoute endless;
    endless.contentType = "image/jpeg";
    endless.body = std::string(512, 'x');
    endless.endless = true;
    endless.chunkDelayMs = 20;
    m_server.Page("/", "<img src='/hang.jpg'>");
    m_server.Route("/hang.jpg", endless);
    ASSERT_EQ(Cli({"new", "idle", m_server.Url("/idle/"), "--no-run"}).status, 0);
    CliProcess running(
        WithData({"new", "busy", m_server.Url("/"), "--dir", File("dl"), "--min-kb", "0"}), Home());
    ASSERT_TRUE(WaitFor([&] { return m_server.RequestCount("/hang.jpg") > 0; }));

    for (const std::string title : {"busy", "idle"}) {
        CliResult result = Cli({"settings", title, "--depth", "9"});
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_TRUE(Contains(result.err, "running in another program")) << result.err;
        EXPECT_TRUE(Contains(result.err, "the settings were not stored")) << result.err;
        result = Cli({"delete", title});
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_TRUE(Contains(result.err, "the project was not deleted")) << result.err;
    }
    EXPECT_EQ(Cli({"list"}).out, "busy\nidle\n");

    running.Signal(SIGINT);
    ASSERT_EQ(running.Wait().status, 130);
    {
        StoreView store(Data());
        EXPECT_EQ(store.Project("busy").depth, 2);
        EXPECT_EQ(store.Project("idle").depth, 2);
        EXPECT_EQ(store.Rows(FileTableName("busy"), false)[m_server.Url("/hang.jpg")], "D");
    }
    EXPECT_EQ(Cli({"settings", "idle", "--depth", "9"}).status, 0);
    EXPECT_EQ(Cli({"delete", "busy"}).status, 0);
    EXPECT_EQ(Cli({"list"}).out, "idle\n");
}

TEST_F(CliRunTest, RetryFailedDecidesWhetherFailedFilesAreTriedAgain) {
    m_server.Page("/", "<img src='/gone.jpg'><img src='/here.jpg'>");
    m_server.Route("/here.jpg", Bytes(100));
    CliResult result = Cli({"new", "r", m_server.Url("/"), "--dir", File("dl"), "--min-kb", "0"});
    ASSERT_EQ(result.status, 3) << result.err;
    EXPECT_TRUE(Contains(result.out, "failed: 404  " + m_server.Url("/gone.jpg") + "\n"));
    const int tried = m_server.RequestCount("/gone.jpg");
    ASSERT_GT(tried, 0);

    ASSERT_EQ(Cli({"settings", "r", "--no-retry-failed"}).status, 0);
    // The failed file is not tried again, but it is still failed: done with failures.
    ASSERT_EQ(Cli({"run", "r"}).status, 3);
    EXPECT_EQ(m_server.RequestCount("/gone.jpg"), tried);
    {
        StoreView store(Data());
        EXPECT_EQ(store.Rows(FileTableName("r"), false)[m_server.Url("/gone.jpg")], "F");
    }
    m_server.Route("/gone.jpg", Bytes(200));
    ASSERT_EQ(Cli({"settings", "r", "--retry-failed"}).status, 0);
    ASSERT_EQ(Cli({"run", "r"}).status, 0);
    EXPECT_GT(m_server.RequestCount("/gone.jpg"), tried);
    StoreView store(Data());
    EXPECT_EQ(store.Rows(FileTableName("r"), false)[m_server.Url("/gone.jpg")], "O");
    EXPECT_EQ(FilesUnder(File("dl"))["gone.jpg"], 200u);
}

}  // namespace
