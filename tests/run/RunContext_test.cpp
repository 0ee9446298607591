// The pieces of a run's context: the roster's end report, the stop and its callbacks, the
// store failure record that stops the run, and the store the run works on.
#include <gtest/gtest.h>

#include <stop_token>
#include <string>
#include <vector>

#include "run/CrawlerRoster.h"
#include "run/LinkFrontier.h"
#include "run/RunContext.h"
#include "support/TempDataDir.h"
#include "support/TestRun.h"

namespace {

// The rows a run added are taken from memory at the position, in row order; a position that
// passed some of them drops those, and one before or after them finds none.
TEST(LinkFrontierTest, AddedRowsAreTakenAtThePositionInRowOrder) {
    LinkFrontier links;
    EXPECT_EQ(links.AddedAtPosition(), nullptr);
    links.HoldAdded(5, "http://h/5", 1);
    links.HoldAdded(6, "http://h/6", 2);
    links.HoldAdded(7, "http://h/7", 2);
    links.position = 4;  // a row of an earlier run comes first
    EXPECT_EQ(links.AddedAtPosition(), nullptr);
    links.position = 5;
    ASSERT_NE(links.AddedAtPosition(), nullptr);
    EXPECT_EQ(links.AddedAtPosition()->url, "http://h/5");
    EXPECT_EQ(links.AddedAtPosition()->depth, 1);
    links.position = 7;  // row 6 was passed over
    ASSERT_NE(links.AddedAtPosition(), nullptr);
    EXPECT_EQ(links.AddedAtPosition()->url, "http://h/7");
    links.position = 8;
    EXPECT_EQ(links.AddedAtPosition(), nullptr);
    EXPECT_TRUE(links.added.empty());
    links.HoldAdded(8, "http://h/8", 3);
    ASSERT_NE(links.AddedAtPosition(), nullptr);
    EXPECT_EQ(links.AddedAtPosition()->url, "http://h/8");
}

// A frontier holds at most kMaxHeldLinks added rows; those after them are read from the table
// (AddedAtPosition finds none there), and a row added once the crawlers passed all that were
// held is held again.
TEST(LinkFrontierTest, RowsBeyondTheHeldOnesAreLeftToTheTable) {
    LinkFrontier links;
    const int held = static_cast<int>(LinkFrontier::kMaxHeldLinks);
    for (int row = 0; row <= held; ++row)
        links.HoldAdded(row, "http://h/" + std::to_string(row), 1);
    EXPECT_EQ(links.added.size(), LinkFrontier::kMaxHeldLinks);
    links.position = held - 1;
    ASSERT_NE(links.AddedAtPosition(), nullptr);
    EXPECT_EQ(links.AddedAtPosition()->url, "http://h/" + std::to_string(held - 1));
    // Room again, but the row after the held ones went to the table: this one would not be
    // the next held row, so it goes there too.
    links.HoldAdded(held + 1, "http://h/late", 1);
    links.position = held;
    EXPECT_EQ(links.AddedAtPosition(), nullptr);
    links.position = held + 1;
    EXPECT_EQ(links.AddedAtPosition(), nullptr);
    links.HoldAdded(held + 2, "http://h/again", 2);
    links.position = held + 2;
    ASSERT_NE(links.AddedAtPosition(), nullptr);
    EXPECT_EQ(links.AddedAtPosition()->url, "http://h/again");
}

struct RosterCase {
    const char* label;
    int count;
    std::vector<int> alive;  // marked alive first, in this order
    std::vector<int> ended;  // then marked ended, in this order
    int reports;             // calls of the ended callback
    bool over;
};

class RosterTest : public testing::TestWithParam<RosterCase> {};

TEST_P(RosterTest, TheLastCrawlerToEndReportsOnce) {
    const RosterCase& c = GetParam();
    CrawlerRoster roster;
    roster.SetCount(c.count);
    int reports = 0;
    roster.SetOnAllEnded([&] { ++reports; });
    for (const int index : c.alive)
        roster.MarkAlive(index);
    for (const int index : c.ended)
        roster.MarkEnded(index);
    EXPECT_EQ(reports, c.reports);
    EXPECT_EQ(roster.CrawlIsOver(), c.over);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, RosterTest,
    testing::Values(RosterCase{"none_started", 5, {}, {}, 0, true},
                    RosterCase{"one_of_two_ended", 5, {0, 1}, {1}, 0, false},
                    RosterCase{"both_ended", 5, {0, 1}, {1, 0}, 1, true},
                    RosterCase{"ended_twice_counts_once", 5, {0, 1}, {0, 0}, 0, false},
                    RosterCase{"never_alive_ends_nothing", 5, {2}, {3}, 0, false},
                    RosterCase{"alive_twice_ends_once", 5, {4, 4}, {4}, 1, true},
                    RosterCase{"beyond_the_count_is_not_waited_for", 1, {0, 3}, {0}, 0, true}),
    [](const testing::TestParamInfo<RosterCase>& info) { return std::string(info.param.label); });

TEST(RunStop, ARequestRaisesTheFlagTheEchoAndTheCallbacks) {
    std::atomic<int> echo{0};
    RunStop stop(&echo);
    int before = 0;
    const std::stop_callback early(stop.Token(), [&] { ++before; });
    EXPECT_FALSE(stop.Requested());
    stop.Request();
    stop.Request();
    EXPECT_TRUE(stop.Requested());
    EXPECT_EQ(stop.Flag().load(), 1);
    EXPECT_EQ(echo.load(), 1);
    EXPECT_EQ(before, 1);
    int after = 0;
    const std::stop_callback late(stop.Token(), [&] { ++after; });  // runs at once
    EXPECT_EQ(after, 1);
}

struct FailureCase {
    const char* label;
    std::vector<StoreAccess> failures;  // noted on this thread, in this order
    bool stops;
    int count;  // failures counted once the run's failure is recorded
};

class RunFailureTest : public testing::TestWithParam<FailureCase> {};

// Reads stop the run only when they keep failing; one write failure stops it at once.
TEST_P(RunFailureTest, TheRunsFirstFailureStopsItAndIsReportedOnce) {
    const FailureCase& c = GetParam();
    StoreFailureRecord::NoteSuccess();  // this thread's reads count from 0
    TestRun test;
    std::vector<std::string> reported;
    RunContext& run = test.Begin(
        ProjectRecord{}, [&](const StoreFailure& first) { reported.push_back(first.reason); });
    for (std::size_t i = 0; i < c.failures.size(); ++i)
        run.failure.Note(c.failures[i], "reason " + std::to_string(i));
    EXPECT_EQ(run.StopRequested(), c.stops);
    EXPECT_EQ(test.status.stopRaised.load() != 0, c.stops);
    if (!c.stops) {
        EXPECT_TRUE(reported.empty());
        EXPECT_FALSE(run.failure.Failure().has_value());
        return;
    }
    ASSERT_EQ(reported.size(), 1u);
    ASSERT_TRUE(run.failure.Failure().has_value());
    EXPECT_EQ(run.failure.Failure()->reason, reported.front());
    EXPECT_EQ(run.failure.Failure()->count, c.count);
}

constexpr StoreAccess R = StoreAccess::Read;
constexpr StoreAccess W = StoreAccess::Write;

INSTANTIATE_TEST_SUITE_P(Sequences, RunFailureTest,
                         testing::Values(FailureCase{"one_write", {W}, true, 1},
                                         FailureCase{"four_reads", {R, R, R, R}, false, 0},
                                         FailureCase{"fifth_read", {R, R, R, R, R}, true, 1},
                                         FailureCase{"later_ones_counted", {W, R, W}, true, 3}),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             return std::string(info.param.label);
                         });

// A new run starts without the failure of the last one, on the same status.
TEST(RunContextFailure, ANewRunHasNoFailureAndAStopOfItsOwn) {
    TestRun test;
    RunContext& first = test.Begin(ProjectRecord{});
    first.failure.Note(StoreAccess::Write, "full");
    ASSERT_TRUE(first.StopRequested());
    RunContext& second = test.Begin(ProjectRecord{});
    EXPECT_FALSE(second.StopRequested());
    EXPECT_FALSE(second.failure.Failure().has_value());
    EXPECT_EQ(test.status.stopRaised.load(), 0);
}

// The run works on the store it was given, even while another store exists: its connections
// are that store's, and its store failure names that store's database file.
TEST(RunContextStore, TheRunWorksOnItsOwnStore) {
    TempDataDir dir;
    const Store other(dir.file("elsewhere"), std::nullopt);  // made after the run's store
    TestRun test(dir.store());
    RunContext& run = test.Begin(ProjectRecord{});
    EXPECT_EQ(&run.ThisThreadsConnection(), &dir.store()->ThisThreadsConnection());
    run.failure.Note(StoreAccess::Write, "database or disk is full");
    ASSERT_TRUE(run.failure.Failure().has_value());
    EXPECT_EQ(run.failure.Failure()->database, dir.database());
    EXPECT_NE(
        StoreFailureMessage(*run.failure.Failure()).find(dir.database() + " cannot be written"),
        std::string::npos);
}

}  // namespace
