// The scheduler's local files: two rows never write one file, a row's path is remembered
// and continued by the next run, older file tables learn the column, and a symbolic link
// planted in the download directory fails its row without a request.
#include <filesystem>

#include "SchedulerFixture.h"
#include "platform/Database.h"
#include "run/SlotTable.h"
#include "store/ProjectRecord.h"
#include "store/ProjectTables.h"
#include "support/TestStore.h"

namespace {

namespace fs = std::filesystem;

TestRoute SlowBody(std::string bytes) {
    TestRoute route;
    route.contentType = "application/octet-stream";
    route.body = std::move(bytes);
    route.chunkSize = 500;
    route.chunkDelayMs = 10;
    return route;
}

std::string Bytes(char letter, std::size_t n) {
    return std::string(n, letter);
}

struct SharedCase {
    const char* label;
    int mirrorDirectories;
    int existingFiles;
    bool twoHosts;  // the same path on a second server, else two paths with one file name
    const char* firstLocal;
    const char* secondLocal;
};

class SharedLocalFileTest : public SchedulerTest,
                            public ::testing::WithParamInterface<SharedCase> {};

// Both downloads run at once; each file on disk holds exactly one of the two bodies.
TEST_P(SharedLocalFileTest, TwoRowsStartedTogetherWriteTwoFiles) {
    const SharedCase& c = GetParam();
    Project().mirrorDirectories = c.mirrorDirectories;
    Project().existingFiles = c.existingFiles;
    TestHttpServer other;
    m_server.Route("/a/same.zip", SlowBody(Bytes('a', 6000)));
    m_server.Route("/b/same.zip", SlowBody(Bytes('b', 6000)));
    other.Route("/a/same.zip", SlowBody(Bytes('b', 6000)));
    AddFileRow(1, m_server.Url("/a/same.zip"));
    AddFileRow(2, c.twoHosts ? other.Url("/a/same.zip") : m_server.Url("/b/same.zip"));
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_EQ(FileStatus(1), "O");
    EXPECT_EQ(FileStatus(2), "O");
    EXPECT_EQ(ReadWholeFile(Dl(c.firstLocal)), Bytes('a', 6000));
    EXPECT_EQ(ReadWholeFile(Dl(c.secondLocal)), Bytes('b', 6000));
    EXPECT_EQ(LocalPathOf(1), Dl(c.firstLocal));
    EXPECT_EQ(LocalPathOf(2), Dl(c.secondLocal));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SharedLocalFileTest,
    ::testing::Values(
        SharedCase{"FlatOverwrite", 0, OVERWRITE, false, "same.zip", "same1.zip"},
        SharedCase{"FlatResume", 0, RESUME, false, "same.zip", "same1.zip"},
        SharedCase{"FlatSaveAsOther", 0, SAVE_AS_OTHER, false, "same.zip", "same1.zip"},
        SharedCase{"MirroredOverwriteTwoHosts", 1, OVERWRITE, true, "a/same.zip", "a/same1.zip"},
        SharedCase{"MirroredResumeTwoHosts", 1, RESUME, true, "a/same.zip", "a/same1.zip"}),
    [](const auto& info) { return std::string(info.param.label); });

// A picture of another host found by a later run does not replace the site's own file.
TEST_F(SchedulerTest, FileOfAnotherHostInALaterRunKeepsTheSitesFile) {
    TestHttpServer cdn;
    m_server.Route("/img/a.jpg", SlowBody(Bytes('s', 900)));
    cdn.Route("/img/a.jpg", SlowBody(Bytes('c', 700)));
    AddFileRow(1, m_server.Url("/img/a.jpg"));
    ASSERT_TRUE(RunToTheEnd());
    AddFileRow(2, cdn.Url("/img/a.jpg"));
    PrepareNextRun();
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_EQ(FileStatus(2), "O");
    EXPECT_EQ(ReadWholeFile(Dl("img/a.jpg")), Bytes('s', 900));
    EXPECT_EQ(ReadWholeFile(Dl("img/a1.jpg")), Bytes('c', 700));
}

struct ResumeCase {
    const char* label;
    int mirrorDirectories;
    int existingFiles;
    const char* local;  // where the row's file goes (big.bin exists already, not the row's)
};

class StoppedRowTest : public SchedulerTest, public ::testing::WithParamInterface<ResumeCase> {};

// The stopped row's path is stored before its worker starts; the next run continues that
// file under that name, with a Range request, whatever the mode, and makes no other copy.
TEST_P(StoppedRowTest, NextRunContinuesItsOwnFile) {
    const ResumeCase& c = GetParam();
    Project().mirrorDirectories = c.mirrorDirectories;
    Project().existingFiles = c.existingFiles;
    Project().maxDownloads = 1;
    fs::create_directories(Dl("d"));
    if (c.existingFiles == SAVE_AS_OTHER)
        WriteWholeFile(Dl(c.mirrorDirectories != 0 ? "d/big.bin" : "big.bin"), "not the row's");
    TestRoute slow = SlowBody(PatternBytes(40000));
    slow.chunkDelayMs = 30;
    m_server.Route("/d/big.bin", slow);
    AddFileRow(1, m_server.Url("/d/big.bin"));
    ASSERT_TRUE(StartScheduler());
    ASSERT_TRUE(WaitFor([&] { return !m_run.slots.texts[0].Snapshot().progress.empty(); }));
    EXPECT_EQ(LocalPathOf(1), Dl(c.local));  // stored while the download runs
    StopEverything();
    const std::size_t partial = ReadWholeFile(Dl(c.local)).size();
    ASSERT_GT(partial, 0u);
    ASSERT_LT(partial, slow.body.size());
    const auto entries = [this] {
        std::size_t n = 0;
        for (const auto& entry : fs::recursive_directory_iterator(m_dl))
            n += entry.is_regular_file() ? 1 : 0;
        return n;
    };
    const std::size_t filesBefore = entries();

    m_server.Route("/d/big.bin", SlowBody(slow.body));
    PrepareNextRun();
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_EQ(FileStatus(1), "O");
    EXPECT_EQ(ReadWholeFile(Dl(c.local)), slow.body);
    EXPECT_EQ(m_server.Requests().back().headers.at("range"),
              "bytes=" + std::to_string(partial) + "-");
    EXPECT_EQ(entries(), filesBefore);
    if (c.existingFiles == SAVE_AS_OTHER) {
        EXPECT_EQ(ReadWholeFile(Dl(c.mirrorDirectories != 0 ? "d/big.bin" : "big.bin")),
                  "not the row's");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, StoppedRowTest,
    ::testing::Values(ResumeCase{"MirroredResume", 1, RESUME, "d/big.bin"},
                      ResumeCase{"MirroredOverwrite", 1, OVERWRITE, "d/big.bin"},
                      ResumeCase{"MirroredSaveAsOther", 1, SAVE_AS_OTHER, "d/big1.bin"},
                      ResumeCase{"FlatOverwrite", 0, OVERWRITE, "big.bin"},
                      ResumeCase{"FlatSaveAsOther", 0, SAVE_AS_OTHER, "big1.bin"}),
    [](const auto& info) { return std::string(info.param.label); });

// A row that failed and is retried keeps the name it chose: failing runs add no numbered
// copies.
TEST_F(SchedulerTest, RetriedFailedRowKeepsItsName) {
    Project().mirrorDirectories = 0;
    Project().existingFiles = SAVE_AS_OTHER;
    AddFileRow(1, m_server.Url("/x.zip"));  // 404 on every attempt
    for (int run = 0; run < 3; ++run) {
        PrepareNextRun();
        ASSERT_TRUE(RunToTheEnd());
        EXPECT_EQ(FileStatus(1), "F");
        EXPECT_EQ(LocalPathOf(1), Dl("x.zip"));
        TestDb().Exec("UPDATE " + FileTableName("pics") + " SET Status = 'D'");
    }
    EXPECT_FALSE(FileExists(Dl("x1.zip")));
}

// A file table from before the LocalPath column: the scheduler adds it and fills it, and
// the rows are downloaded as before.
TEST_F(SchedulerTest, OlderFileTableGetsTheColumn) {
    const std::string table = FileTableName("pics");
    TestDb().Exec("DROP TABLE " + table);
    TestDb().Exec("CREATE TABLE " + table +
                  "(FileURL varChar(255) UNIQUE,Status varChar(2),ID int NOT NULL PRIMARY KEY)");
    TestDb().Exec("INSERT INTO " + table + " VALUES('first', 'O', 0)");
    m_server.Route("/a/one.jpg", SlowBody(Bytes('1', 100)));
    TestDb().Exec("INSERT INTO " + table + " VALUES('" + m_server.Url("/a/one.jpg") + "', 'D', 1)");
    EXPECT_FALSE(HasLocalPathColumn(TestDb(), "pics"));
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_EQ(FileStatus(1), "O");
    EXPECT_EQ(ReadWholeFile(Dl("a/one.jpg")), Bytes('1', 100));
    EXPECT_EQ(LocalPathOf(1), Dl("a/one.jpg"));
    EXPECT_EQ(LocalPathOf(0), "");
}

// Links planted in the download directory: a row whose path meets one fails, and nothing
// is fetched or written through it.
TEST_F(SchedulerTest, RowsWhosePathMeetsASymbolicLinkFail) {
    const std::string outside = m_data.file("outside");
    fs::create_directories(outside);
    WriteWholeFile(outside + "/victim", "precious");
    fs::create_symlink(outside + "/victim", Dl("a.zip"));
    fs::create_symlink(outside, Dl("sub"));
    m_server.Route("/a.zip", SlowBody(Bytes('x', 100)));
    m_server.Route("/sub/victim", SlowBody(Bytes('y', 100)));
    m_server.Route("/sub/new.zip", SlowBody(Bytes('z', 100)));
    AddFileRow(1, m_server.Url("/a.zip"));
    AddFileRow(2, m_server.Url("/sub/victim"));
    AddFileRow(3, m_server.Url("/sub/new.zip"));
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_EQ(FileStatus(1), "F");
    EXPECT_EQ(FileStatus(2), "F");
    EXPECT_EQ(FileStatus(3), "F");
    EXPECT_TRUE(m_server.Requests().empty());
    EXPECT_EQ(ReadWholeFile(outside + "/victim"), "precious");
    EXPECT_FALSE(FileExists(outside + "/new.zip"));
}

}  // namespace
