// fennwick-cli when the store fails a run: a database that cannot grow (the disk is full for
// it) or a damaged table ends the run as a pause with a message and exit status 1, never as
// "done" and never as a run without end. And the files it creates are its user's alone.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "CliFixture.h"
#include "platform/Database.h"
#include "store/ProjectStore.h"
#include "store/ProjectTables.h"
#include "support/TestHttpServer.h"
#include "support/TestStore.h"

namespace {

using namespace std::chrono_literals;

using Args = std::vector<std::string>;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

mode_t ModeOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return static_cast<mode_t>(-1);
    return status.st_mode & 07777;
}

// While it lives, children started by this process may write no file beyond `bytes`: a disk
// that is full for them alone. They start with SIGXFSZ at its default, as a shell gives it
// under "ulimit -f", so a program that does not ignore it is killed.
class ChildFileSizeLimit {
  public:
    explicit ChildFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousHandler = signal(SIGXFSZ, SIG_DFL);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~ChildFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        signal(SIGXFSZ, m_previousHandler);
    }
    ChildFileSizeLimit(const ChildFileSizeLimit&) = delete;
    ChildFileSizeLimit& operator=(const ChildFileSizeLimit&) = delete;

  private:
    rlimit m_previous{};
    sighandler_t m_previousHandler = SIG_DFL;
};

class CliStoreFailureTest : public CliTest {
  protected:
    // A project whose crawl is over and which has `count` small files pending.
    void FilesPending(int count) {
        ASSERT_EQ(Cli({"list"}).status, 0);
        const StoreView store(Data());
        m_home.CreateTestProject("s", m_server.Url("/start.html"), File("dl"));
        TestDb().Exec("UPDATE " + LinkTableName("s") + " SET Status = 'O'");
        for (int id = 1; id <= count; ++id) {
            const std::string target = "/f" + std::to_string(id) + ".bin";
            TestRoute route;
            route.contentType = "application/octet-stream";
            route.body = std::string(1000, 'z');
            m_server.Route(target, route);
            Statement insert(TestDb(), "INSERT INTO " + FileTableName("s") +
                                           " (FileURL, Status, ID) VALUES(?, 'D', ?)");
            insert.Bind(1, m_server.Url(target)).Bind(2, id);
            insert.Run();
        }
    }

    // Status letter -> number of file rows (the placeholder row "first" not counted).
    std::map<std::string, int> FileStatuses() const {
        const StoreView store(Data());
        std::map<std::string, int> counts;
        for (const auto& [url, status] : store.Rows(FileTableName("s"), false)) {
            if (url != "first")
                ++counts[status];
        }
        return counts;
    }

    std::string Database() const { return Data() + "/QJfenn.qjf"; }

    TestHttpServer m_server;
};

// The run stops at the first outcome that cannot be written: exit 1 with the database and
// the reason on standard error, the outcomes written before kept, the rest still pending; a
// run with room again finishes the project.
TEST_F(CliStoreFailureTest, AFullDiskPausesTheRunAndExitsOne) {
    // Enough files that their local paths alone fill more frames than there is room for: the
    // scheduler commits many outcomes and paths together, and a log that a checkpoint has
    // copied is written again from its start.
    constexpr int kFiles = 400;
    FilesPending(kFiles);
    // Room for the shared memory (32 KiB) and the header and a few frames of the write-ahead
    // log, fewer than there are outcomes to write.
    rlim_t frame = 24;
    {
        const StoreView store(Data());
        Statement pageSize(TestDb(), "PRAGMA page_size");
        ASSERT_TRUE(pageSize.Step());
        frame += static_cast<rlim_t>(pageSize.ColumnInt(0));
    }
    const auto database = static_cast<rlim_t>(std::filesystem::file_size(Database()));
    const rlim_t limit = std::max<rlim_t>(database, 32768) + 32 + 2 * frame;
    ASSERT_LT((limit - 32) / frame, static_cast<rlim_t>(kFiles));
    std::unique_ptr<CliProcess> run;
    {
        const ChildFileSizeLimit full(limit);
        run = std::make_unique<CliProcess>(WithData({"run", "s"}), Home());
    }
    const CliResult result = run->Wait();
    ASSERT_EQ(result.status, 1) << result.err;
    EXPECT_TRUE(Contains(result.err, "the database " + Database() + " cannot be written ("))
        << result.err;
    EXPECT_TRUE(Contains(result.out, "Project s is paused\n")) << result.out;
    EXPECT_FALSE(Contains(result.out, "Accomplished!"));
    std::map<std::string, int> statuses = FileStatuses();
    EXPECT_GT(statuses["D"], 0);
    EXPECT_EQ(statuses["D"] + statuses["O"], kFiles);
    EXPECT_EQ(statuses["F"], 0);

    const CliResult again = Cli({"run", "s"});
    ASSERT_EQ(again.status, 0) << again.err;
    statuses = FileStatuses();
    EXPECT_EQ(statuses["O"], kFiles);
    EXPECT_EQ(statuses["D"], 0);
}

// A table that cannot be read, whether at the start (the counts and positions) or on every
// scheduler tick: the run ends with a message naming the database and exit 1 within moments,
// never as "Accomplished!" and never as a run without end.
class CliDamagedTableTest : public CliStoreFailureTest,
                            public testing::WithParamInterface<const char*> {};

TEST_P(CliDamagedTableTest, EndsTheRunWithAMessageInsteadOfHangingOrFinishing) {
    FilesPending(2);
    {
        const StoreView store(Data());
        std::string damage = GetParam();
        for (const auto& [name, table] :
             {std::pair{"$L", LinkTableName("s")}, std::pair{"$F", FileTableName("s")}}) {
            for (std::size_t at = damage.find(name); at != std::string::npos;
                 at = damage.find(name))
                damage.replace(at, 2, table);
        }
        TestDb().Exec(damage);
    }
    CliProcess run(WithData({"run", "s"}), Home());
    const CliResult result = run.Wait(20s);
    ASSERT_EQ(result.status, 1) << result.err;
    EXPECT_TRUE(Contains(result.err, "the database " + Database() + " cannot be read (no such "))
        << result.err;
    EXPECT_FALSE(Contains(result.out, "Accomplished!")) << result.out;
}

INSTANTIATE_TEST_SUITE_P(
    Damage, CliDamagedTableTest,
    testing::Values("ALTER TABLE $F RENAME TO elsewhere", "DROP TABLE $L",
                    "ALTER TABLE $L RENAME TO elsewhere; CREATE TABLE $L(x int)"));

// Whatever the umask, the database that a first use of --data-dir creates in its directory is
// the user's alone.
TEST_F(CliStoreFailureTest, ANewDatabaseIsOwnerOnly) {
    const mode_t previous = ::umask(0);
    const CliResult result = Cli({"list"});
    ::umask(previous);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ModeOf(Database()), 0600);
}

// A data directory that does not exist is refused, instead of becoming a new, empty database;
// `new` alone makes one, and only inside a directory that exists.
TEST_F(CliStoreFailureTest, AMissingDataDirectoryIsRefused) {
    ASSERT_EQ(Cli({"new", "p", "http://127.0.0.1:9/", "--no-run"}).status, 0);
    const std::string missing = File("dta");
    for (const Args& args : std::vector<Args>{{"list"},
                                              {"run", "p"},
                                              {"compact"},
                                              {"report", "p", File("r.txt")},
                                              {"delete", "p"}}) {
        Args all = {"--data-dir", missing};
        all.insert(all.end(), args.begin(), args.end());
        const CliResult result = RunCli(all, Home());
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_EQ(result.err,
                  "fennwick-cli: --data-dir: the directory " + missing + " does not exist\n");
        EXPECT_EQ(result.out, "");
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(Cli({"list"}).out, "p\n");

    const std::string underMissing = File("dta/inner");
    const CliResult refused =
        RunCli({"--data-dir", underMissing, "new", "q", "http://127.0.0.1:9/", "--no-run"}, Home());
    EXPECT_EQ(refused.status, 1) << refused.err;
    EXPECT_EQ(refused.err,
              "fennwick-cli: --data-dir: the directory " + underMissing + " does not exist\n");
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(CliStoreFailureTest, NewMakesAMissingDataDirectoryInAnExistingOne) {
    const std::string made = File("made");
    const CliResult created =
        RunCli({"--data-dir", made, "new", "q", "http://127.0.0.1:9/", "--no-run"}, Home());
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_EQ(ModeOf(made) & 0777, 0700);
    EXPECT_EQ(RunCli({"--data-dir", made, "list"}, Home()).out, "q\n");
}

}  // namespace
