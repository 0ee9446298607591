// The scheduler: scan position, slot reuse with write-back, dropped rows, the finish, a
// whole run on its own thread, and a stopped download that the next run resumes.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "SchedulerFixture.h"
#include "download/WorkerPool.h"
#include "run/SlotTable.h"
#include "store/ProjectRecord.h"
#include "store/ProjectStore.h"
#include "store/StoreFailure.h"
#include "support/TestStore.h"

namespace {

TestRoute Body(std::string bytes) {
    TestRoute route;
    route.contentType = "application/octet-stream";
    route.body = std::move(bytes);
    return route;
}

TestRoute SlowBody(std::size_t size) {
    TestRoute route = Body(PatternBytes(size));
    route.chunkSize = 200;
    route.chunkDelayMs = 30;
    return route;
}

TEST_F(SchedulerTest, OneSlotLeavesTheScanPositionOnTheWaitingRow) {
    Project().maxDownloads = 1;
    m_server.Route("/slow.bin", SlowBody(20000));
    m_server.Route("/next.bin", Body("next"));
    AddFileRow(1, m_server.Url("/slow.bin"));
    AddFileRow(2, "http://nowhere.invalid/skipped.bin", "O");
    AddFileRow(3, m_server.Url("/next.bin"));
    DownloadScheduler scheduler(Run());
    scheduler.OnTick();
    EXPECT_EQ(m_run.slots.result[0].load(), SLOT_RUNNING);
    EXPECT_EQ(m_run.slots.row[0].load(), 1);
    EXPECT_EQ(Run().files.scanPosition.load(), 2);
    EXPECT_EQ(m_run.slots.texts[0].Snapshot().url, m_server.Url("/slow.bin"));
    scheduler.OnTick();  // the only slot runs: row 3 waits, the "O" row before it is passed
    EXPECT_EQ(Run().files.scanPosition.load(), 3);
    EXPECT_EQ(FileStatus(3), "D");
    EXPECT_EQ(m_server.RequestCount("/next.bin"), 0);
}

TEST_F(SchedulerTest, FailedSlotIsWrittenBackWhenTheNextRowTakesIt) {
    Project().maxDownloads = 1;
    m_run.status.queued.store(2);
    m_server.Route("/ok.bin", Body("fine"));
    AddFileRow(1, m_server.Url("/missing.bin"));
    AddFileRow(2, m_server.Url("/ok.bin"));
    DownloadScheduler scheduler(Run());
    scheduler.OnTick();
    ASSERT_TRUE(WaitFor([&] { return m_run.slots.result[0].load() == SLOT_FAILED; }));
    EXPECT_EQ(FileStatus(1), "D");
    scheduler.OnTick();
    EXPECT_EQ(m_run.slots.row[0].load(), 2);
    EXPECT_TRUE(WaitFor([&] { return FileStatus(1) == "F"; }));
    EXPECT_TRUE(WaitFor([&] { return m_run.status.queued.load() == 1; }));
    ASSERT_TRUE(WaitFor([&] { return m_run.slots.result[0].load() == SLOT_DONE; }));
    scheduler.OnTick();  // table exhausted: the success is written back, the project finishes
    EXPECT_EQ(FileStatus(2), "O");
    EXPECT_EQ(m_run.status.queued.load(), 0);
    EXPECT_TRUE(scheduler.IsFinished());
}

TEST_F(SchedulerTest, UnusableRowsAreDroppedWithoutDownload) {
    m_run.status.queued.store(3);
    AddFileRow(1, "no url at all");
    AddFileRow(2, m_server.Url("/folder/"));  // no file name
    AddFileRow(3, m_server.Url("/"));
    DownloadScheduler scheduler(Run());
    scheduler.OnTick();  // n = 2: two rows per tick
    EXPECT_EQ(FileStatus(1), "O");
    EXPECT_EQ(FileStatus(2), "F");
    EXPECT_EQ(FileStatus(3), "D");
    scheduler.OnTick();
    EXPECT_EQ(FileStatus(3), "F");
    EXPECT_EQ(m_run.status.queued.load(), 0);
    EXPECT_FALSE(m_run.slots.AnyRunning());
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(SchedulerTest, FinishWaitsForTheCrawlersAndTheSlots) {
    Run().crawlers.SetCount(2);
    Run().crawlers.MarkAlive(1);
    DownloadScheduler scheduler(Run());
    scheduler.OnTick();  // passes the placeholder row
    scheduler.OnTick();  // the table is exhausted, but a crawler still runs
    EXPECT_FALSE(scheduler.IsFinished());
    Run().crawlers.MarkEnded(1);
    m_run.slots.result[1].store(SLOT_RUNNING);
    scheduler.OnTick();
    EXPECT_FALSE(scheduler.IsFinished());
    EXPECT_EQ(m_receiver.AccomplishedShown(), 0);
    m_run.slots.result[1].store(SLOT_IDLE);
    scheduler.OnTick();
    EXPECT_TRUE(scheduler.IsFinished());
    EXPECT_EQ(m_receiver.ProjectDone(), std::vector<int>{2});
    EXPECT_EQ(m_receiver.Captions(), std::vector<std::string>{"pics"});
    EXPECT_EQ(m_run.status.state.load(), RUN_DONE);
}

// Run control may let a finished run go as soon as the finish is shown, before anything has
// looked at the thread again: the destructor alone must wait for the thread's last steps.
TEST_F(SchedulerTest, AFinishedSchedulerIsDestroyedRightAfterItsFinish) {
    ASSERT_TRUE(StartScheduler());
    ASSERT_TRUE(WaitFor([&] { return m_scheduler->IsFinished(); }));
    m_scheduler.reset();
    EXPECT_EQ(m_run.status.state.load(), RUN_DONE);
    EXPECT_EQ(m_receiver.AccomplishedShown(), 1);
}

TEST_F(SchedulerTest, StopDuringTheFinishLeavesTheRunState) {
    m_receiver.HoldAccomplished();
    DownloadScheduler scheduler(Run());
    scheduler.OnTick();  // passes the placeholder row
    std::thread tick([&] { scheduler.OnTick(); });
    const bool shown = WaitFor([&] { return m_receiver.AccomplishedShown() == 1; });
    Run().stop.Request();
    tick.join();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(scheduler.IsFinished());
    EXPECT_EQ(m_run.status.state.load(), RUN_RUNNING);
    EXPECT_TRUE(m_receiver.Captions().empty());
}

TEST_F(SchedulerTest, WholeRunDownloadsEveryPendingFile) {
    m_run.status.queued.store(4);
    m_server.Route("/a/one.jpg", Body(PatternBytes(200)));
    m_server.Route("/a/b/two.png", Body(PatternBytes(1500)));
    AddFileRow(1, m_server.Url("/a/one.jpg"));
    AddFileRow(2, m_server.Url("/gone.gif"));
    AddFileRow(3, m_server.Url("/a/b/two.png"));
    AddFileRow(4, m_server.Url("/done-before.jpg"), "O");
    AddFileRow(5, "mailto:someone");
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_EQ(FileStatus(1), "O");
    EXPECT_EQ(FileStatus(2), "F");
    EXPECT_EQ(FileStatus(3), "O");
    EXPECT_EQ(FileStatus(4), "O");
    EXPECT_EQ(FileStatus(5), "O");
    EXPECT_EQ(ReadWholeFile(Dl("a/one.jpg")), PatternBytes(200));
    EXPECT_EQ(ReadWholeFile(Dl("a/b/two.png")), PatternBytes(1500));
    EXPECT_EQ(m_run.status.downloaded.load(), 2);
    EXPECT_EQ(m_run.status.queued.load(), 0);
    EXPECT_EQ(m_server.RequestCount("/done-before.jpg"), 0);
    EXPECT_EQ(m_receiver.Captions(), std::vector<std::string>{"pics"});
    EXPECT_EQ(m_scheduler->WorkerCount(), 0);
}

// The tick never comes in this run: only the scheduler's start and the workers' ends drive it.
// One slot still downloads every file, in the table's order, and the project finishes.
TEST_F(SchedulerTest, AFinishedDownloadHandsItsSlotToTheNextFileWithoutATick) {
    Project().maxDownloads = 1;
    constexpr int kFiles = 6;
    m_run.status.queued.store(kFiles);
    std::vector<std::string> expectedOrder;
    for (int id = 1; id <= kFiles; ++id) {
        const std::string target = "/f" + std::to_string(id) + ".bin";
        m_server.Route(target, Body(PatternBytes(100 * static_cast<std::size_t>(id))));
        AddFileRow(id, m_server.Url(target));
        expectedOrder.push_back(target);
    }
    m_scheduler = std::make_unique<DownloadScheduler>(Run(), std::chrono::hours(1));
    ASSERT_TRUE(m_scheduler->Start());
    ASSERT_TRUE(WaitFor([&] { return m_run.status.state.load() == RUN_DONE; }));
    ASSERT_TRUE(WaitFor([&] { return !m_scheduler->IsAlive(); }));
    m_scheduler->wait();
    EXPECT_EQ(m_scheduler->WorkerCount(), 1);  // one thread served the six downloads
    m_scheduler->JoinWorkers();
    EXPECT_EQ(m_scheduler->WorkerCount(), 0);
    std::vector<std::string> order;
    for (const RecordedRequest& request : m_server.Requests())
        order.push_back(request.target);
    EXPECT_EQ(order, expectedOrder);
    for (int id = 1; id <= kFiles; ++id) {
        EXPECT_EQ(FileStatus(id), "O");
        EXPECT_EQ(ReadWholeFile(Dl("f" + std::to_string(id) + ".bin")),
                  PatternBytes(100 * static_cast<std::size_t>(id)));
    }
    EXPECT_EQ(m_run.status.downloaded.load(), kFiles);
    EXPECT_EQ(m_run.status.queued.load(), 0);
}

// The tick never comes in this run either: a crawler's new file row and the crawl's end wake
// the scheduler themselves.
TEST_F(SchedulerTest, NewFileRowsAndTheCrawlsEndWakeTheSchedulerWithoutATick) {
    Run().crawlers.SetCount(1);
    Run().crawlers.MarkAlive(0);
    m_server.Route("/late.bin", Body(PatternBytes(700)));
    m_scheduler = std::make_unique<DownloadScheduler>(Run(), std::chrono::hours(1));
    ASSERT_TRUE(m_scheduler->Start());
    ASSERT_TRUE(WaitFor([&] { return m_server.Requests().empty() && m_scheduler->IsAlive(); }));
    // What a crawler does once a page's rows are committed.
    AddFileRow(1, m_server.Url("/late.bin"));
    m_run.status.queued.store(1);
    Run().files.lastFileID.store(1);
    ASSERT_TRUE(WaitFor([&] {
        Run().WakeScheduler();  // repeated until the scheduler's loop is there to hear it
        return FileStatus(1) == "O" || m_run.status.downloaded.load() == 1;
    }));
    EXPECT_NE(m_run.status.state.load(), RUN_DONE);  // the crawl still runs
    Run().crawlers.MarkEnded(0);
    Run().WakeScheduler();
    ASSERT_TRUE(WaitFor([&] { return m_run.status.state.load() == RUN_DONE; }));
    m_scheduler->wait();
    m_scheduler->JoinWorkers();
    EXPECT_EQ(FileStatus(1), "O");
    EXPECT_EQ(ReadWholeFile(Dl("late.bin")), PatternBytes(700));
}

// An outcome that cannot be written stops the run (run control then pauses it): the project
// is not declared finished, and the row stays pending for the next run.
TEST_F(SchedulerTest, AnOutcomeThatCannotBeWrittenStopsTheRunInsteadOfFinishingIt) {
    m_server.Route("/a/one.jpg", Body(PatternBytes(300)));
    AddFileRow(1, m_server.Url("/a/one.jpg"));
    // The database refuses every status change from now on (a full disk behaves the same).
    TestDb().Exec(
        "CREATE TRIGGER refuse BEFORE UPDATE OF Status ON \"picsF\" BEGIN SELECT RAISE(ABORT, "
        "'full'); END");
    ASSERT_TRUE(StartScheduler());
    ASSERT_TRUE(WaitFor([&] { return Run().failure.Failure().has_value(); }));
    EXPECT_EQ(Run().stop.Flag().load(), 1);
    EXPECT_EQ(Run().failure.Failure()->access, StoreAccess::Write);
    EXPECT_EQ(Run().failure.Failure()->reason, "full");
    StopEverything();
    EXPECT_NE(m_run.status.state.load(), RUN_DONE);
    EXPECT_EQ(m_receiver.AccomplishedShown(), 0);
    EXPECT_EQ(FileStatus(1), "D");  // downloaded again by the next run
    EXPECT_EQ(ReadWholeFile(Dl("a/one.jpg")), PatternBytes(300));
}

// A local path the next run could not find again is never started.
TEST_F(SchedulerTest, ALocalPathThatCannotBeStoredStopsTheRunBeforeTheDownload) {
    m_server.Route("/a/one.jpg", Body(PatternBytes(300)));
    AddFileRow(1, m_server.Url("/a/one.jpg"));
    TestDb().Exec(
        "CREATE TRIGGER refuse BEFORE UPDATE OF LocalPath ON \"picsF\" BEGIN "
        "SELECT RAISE(ABORT, 'full'); END");
    ASSERT_TRUE(StartScheduler());
    ASSERT_TRUE(WaitFor([&] { return Run().failure.Failure().has_value(); }));
    StopEverything();
    EXPECT_EQ(Run().failure.Failure()->access, StoreAccess::Write);
    EXPECT_EQ(FileStatus(1), "D");
    EXPECT_EQ(m_server.RequestCount("/a/one.jpg"), 0);
}

// The first tick, with its only slot taken, already stores the paths of the rows that wait
// for it, so the slot's next file needs no commit before it starts.
TEST_F(SchedulerTest, PathsOfTheRowsThatWaitForASlotAreStoredAhead) {
    Project().maxDownloads = 1;
    m_server.Route("/slow.bin", SlowBody(20000));
    AddFileRow(1, m_server.Url("/slow.bin"));
    AddFileRow(2, m_server.Url("/two.bin"));
    AddFileRow(3, m_server.Url("/three.bin"));
    DownloadScheduler scheduler(Run());
    scheduler.OnTick();
    EXPECT_EQ(m_run.slots.row[0].load(), 1);
    EXPECT_EQ(LocalPathOf(2), Dl("two.bin"));
    EXPECT_EQ(LocalPathOf(3), Dl("three.bin"));
    EXPECT_EQ(m_server.RequestCount("/two.bin"), 0);
}

// A woken step that only hands a freed slot on leaves the outcome it took for a later
// commit; the timer's step writes it.
TEST_F(SchedulerTest, AnOutcomeTakenByAWokenStepWaitsForTheTimersStep) {
    Project().maxDownloads = 3;
    m_run.status.queued.store(4);
    m_server.Route("/fast.bin", Body("fast"));
    m_server.Route("/slow1.bin", SlowBody(20000));
    m_server.Route("/slow2.bin", SlowBody(20000));
    m_server.Route("/next.bin", SlowBody(20000));
    AddFileRow(1, m_server.Url("/fast.bin"));
    AddFileRow(2, m_server.Url("/slow1.bin"));
    AddFileRow(3, m_server.Url("/slow2.bin"));
    AddFileRow(4, m_server.Url("/next.bin"));
    DownloadScheduler scheduler(Run());
    scheduler.OnTick();
    ASSERT_TRUE(WaitFor([&] { return m_run.slots.result[0].load() == SLOT_DONE; }));
    scheduler.OnTick(DownloadScheduler::TakenOutcomes::MayWait);
    EXPECT_EQ(m_run.slots.row[0].load(), 4);
    EXPECT_EQ(FileStatus(1), "D");
    EXPECT_EQ(m_run.status.queued.load(), 4);
    scheduler.OnTick();
    EXPECT_TRUE(WaitFor([&] { return FileStatus(1) == "O"; }));
    EXPECT_TRUE(WaitFor([&] { return m_run.status.queued.load() == 3; }));
    EXPECT_EQ(m_run.slots.result[0].load(), SLOT_RUNNING);
}

// One slot, six files, and the database refuses one write: the path of the first row (the
// first tick's own commit), the path of a row claimed ahead of its slot (a later commit, made
// beside the workers), or the outcome of a finished row. The commit that carries it fails and
// stops the run as a pause: no worker starts for a row whose path it carried, the row whose
// write it refused stays pending (a finished file is found complete by the next run), and no
// row is "O" without its whole file.
struct FailedCommitCase {
    const char* label;
    const char* refusedUpdate;  // the column and row the database refuses to update
    int refusedRow;
    bool refusedRowIsFetched;
};

class FailedCommitTest : public SchedulerTest,
                         public ::testing::WithParamInterface<FailedCommitCase> {};

TEST_P(FailedCommitTest, StartsNoWorkerWhosePathItCarries) {
    const FailedCommitCase& c = GetParam();
    Project().maxDownloads = 1;
    m_run.status.queued.store(6);
    auto nameOf = [](int id) { return "f" + std::to_string(id) + ".bin"; };
    for (int id = 1; id <= 6; ++id) {
        m_server.Route("/" + nameOf(id), Body(PatternBytes(100 * id)));
        AddFileRow(id, m_server.Url("/" + nameOf(id)));
    }
    TestDb().Exec(std::string("CREATE TRIGGER refuse BEFORE UPDATE OF ") + c.refusedUpdate +
                  " BEGIN SELECT RAISE(ABORT, 'full'); END");
    ASSERT_TRUE(StartScheduler());
    ASSERT_TRUE(WaitFor([&] { return Run().failure.Failure().has_value(); }));
    StopEverything();
    EXPECT_EQ(Run().failure.Failure()->access, StoreAccess::Write);
    EXPECT_EQ(FileStatus(c.refusedRow), "D");
    const std::string refused = nameOf(c.refusedRow);
    if (c.refusedRowIsFetched) {
        EXPECT_EQ(ReadWholeFile(Dl(refused)), PatternBytes(100 * c.refusedRow));
    } else {
        EXPECT_EQ(m_server.RequestCount("/" + refused), 0);
        EXPECT_FALSE(std::filesystem::exists(Dl(refused)));
    }
    for (int id = 1; id <= 6; ++id) {
        if (FileStatus(id) == "O") {
            EXPECT_EQ(ReadWholeFile(Dl(nameOf(id))), PatternBytes(100 * id)) << id;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, FailedCommitTest,
    ::testing::Values(
        FailedCommitCase{"TheFirstPath", "LocalPath ON \"picsF\" WHEN NEW.ID = 1", 1, false},
        FailedCommitCase{"APathAhead", "LocalPath ON \"picsF\" WHEN NEW.ID = 6", 6, false},
        FailedCommitCase{"AnOutcome", "Status ON \"picsF\" WHEN NEW.ID = 2", 2, true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(SchedulerTest, NothingIsDownloadedOverTheDatabaseInTheDataDirectory) {
    Project().downloadDirectory = m_data.path();
    Project().mirrorDirectories = 0;
    Project().existingFiles = OVERWRITE;
    m_server.Route("/QJfenn.qjf", Body("not a database"));
    m_server.Route("/QJfenn.qjf-wal", Body("not a log"));
    AddFileRow(1, m_server.Url("/QJfenn.qjf"));
    AddFileRow(2, m_server.Url("/QJfenn.qjf-wal"));
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_EQ(FileStatus(1), "F");
    EXPECT_EQ(FileStatus(2), "F");
    EXPECT_EQ(m_server.RequestCount("/QJfenn.qjf"), 0);
    EXPECT_EQ(MasterRowCount(TestDb()), 4);  // the database is whole
}

TEST_F(SchedulerTest, LocalFilesOfAProjectStartedFromAFileAreCopied) {
    const std::string source = m_data.file("site/a/pic.jpg");
    std::filesystem::create_directories(m_data.file("site/a"));
    WriteWholeFile(source, PatternBytes(3000));
    AddFileRow(1, "file://" + source);
    AddFileRow(2, "file://" + m_data.file("site/missing.jpg"));
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_EQ(FileStatus(1), "O");
    EXPECT_EQ(FileStatus(2), "F");
    EXPECT_EQ(ReadWholeFile(Dl(source.substr(1))), PatternBytes(3000));
}

TEST_F(SchedulerTest, FlatNumberedNamesNeverCollideWithinATick) {
    Project().mirrorDirectories = 0;
    Project().existingFiles = SAVE_AS_OTHER;
    m_server.Route("/x/img.jpg", Body("from x"));
    m_server.Route("/y/img.jpg", Body("from y"));
    AddFileRow(1, m_server.Url("/x/img.jpg"));
    AddFileRow(2, m_server.Url("/y/img.jpg"));
    ASSERT_TRUE(StartScheduler());
    ASSERT_TRUE(WaitFor([&] { return m_run.status.state.load() == RUN_DONE; }));
    EXPECT_EQ(ReadWholeFile(Dl("img.jpg")), "from x");
    EXPECT_EQ(ReadWholeFile(Dl("img1.jpg")), "from y");
}

TEST_F(SchedulerTest, StoppedDownloadResumesOnTheNextRun) {
    Project().existingFiles = RESUME;
    const TestRoute slow = SlowBody(20000);
    m_server.Route("/big.bin", slow);
    AddFileRow(1, m_server.Url("/big.bin"));
    ASSERT_TRUE(StartScheduler());
    ASSERT_TRUE(WaitFor([&] { return !m_run.slots.texts[0].Snapshot().progress.empty(); }));
    StopEverything();
    EXPECT_EQ(FileStatus(1), "D");
    EXPECT_EQ(m_run.slots.result[0].load(), SLOT_IDLE);
    EXPECT_EQ(m_run.slots.texts[0].Snapshot().status, kStatusDownloading);
    const std::size_t partial = ReadWholeFile(Dl("big.bin")).size();
    ASSERT_GT(partial, 0u);
    ASSERT_LT(partial, slow.body.size());

    m_server.Route("/big.bin", Body(slow.body));
    PrepareNextRun();
    ASSERT_TRUE(StartScheduler());
    ASSERT_TRUE(WaitFor([&] { return m_run.status.state.load() == RUN_DONE; }));
    EXPECT_EQ(FileStatus(1), "O");
    EXPECT_EQ(ReadWholeFile(Dl("big.bin")), slow.body);
    EXPECT_EQ(m_server.Requests().back().headers.at("range"),
              "bytes=" + std::to_string(partial) + "-");
}

TEST_F(SchedulerTest, CredentialsGoOnlyToTheStartHost) {
    Project().maxDownloads = 1;
    Project().username = "ann";
    Project().password = "secret";
    m_server.Route("/own.bin", Body("own"));
    m_server.Route("/foreign.bin", Body("foreign"));
    const std::string foreign =
        "http://localhost:" + std::to_string(m_server.port()) + "/foreign.bin";
    AddFileRow(1, m_server.Url("/own.bin"));
    AddFileRow(2, foreign);
    ASSERT_TRUE(StartScheduler());
    ASSERT_TRUE(WaitFor([&] { return m_run.status.state.load() == RUN_DONE; }));
    for (const auto& request : m_server.Requests()) {
        EXPECT_EQ(request.headers.count("authorization"), request.target == "/own.bin" ? 1u : 0u)
            << request.target;
    }
    EXPECT_EQ(m_run.slots.texts[0].Snapshot().url, foreign);
}

}  // namespace
