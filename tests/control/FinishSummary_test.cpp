// The figures of a finished run, read from its tables, and the finish message built on them.
#include <gtest/gtest.h>

#include "control/FinishSummary.h"
#include "platform/Database.h"
#include "store/ProjectStore.h"
#include "store/ProjectTables.h"
#include "support/TempDataDir.h"
#include "support/TestStore.h"

namespace {

// Rows with IDs from firstId on, one per status letter.
void AddRows(const std::string& quotedTable, const char* urlColumn, int firstId,
             const std::string& statuses) {
    int id = firstId;
    for (const char status : statuses) {
        Statement insert(TestDb(), "INSERT INTO " + quotedTable + "(" + urlColumn +
                                       ", Status, ID) VALUES(?, ?, ?)");
        insert.Bind(1, "http://127.0.0.1/" + std::to_string(id)).Bind(2, std::string(1, status));
        // The increment waits for the last bind, so a row's URL and its ID carry the same number:
        // firstId 2 with "OFO" gives rows 2, 3 and 4.
        insert.Bind(3, id++);
        insert.Run();
    }
}

// The start page is the link row with ID 1, which a new project already has, so its status is
// updated rather than inserted.
void SetStartLink(const std::string& title, const char* status) {
    Statement update(TestDb(), "UPDATE " + LinkTableName(title) + " SET Status = ? WHERE ID = 1");
    update.Bind(1, status);
    update.Run();
}

TEST(FinishSummaryTest, CountsTheRowsAndSeesTheStartPage) {
    TempDataDir dir;
    dir.CreateTestProject("p", "http://127.0.0.1/", dir.file("f"));
    SetStartLink("p", "O");
    // Three O, one F and one D: the D row counts neither as downloaded nor as failed. The row a
    // new file table already holds adds nothing to the 3.
    AddRows(FileTableName("p"), "FileURL", 1, "OOFDO");
    // The IDs begin at 2 because 1 is the start link.
    AddRows(LinkTableName("p"), "LinkURL", 2, "OFO");
    const std::optional<FinishSummary> summary = ReadFinishSummary(*dir.store(), "p");
    ASSERT_TRUE(summary);
    EXPECT_EQ(*summary, (FinishSummary{3, 1, 1, false, ""}));
    EXPECT_TRUE(summary->HasFailures());
    EXPECT_EQ(FinishMessage(summary),
              "         Accomplished!         \n3 file(s) downloaded, 1 failed.\n"
              "1 page(s) could not be loaded.");

    // Two links have failed now, rows 1 and 3; the message names the start page apart and counts
    // the rest, 2 - 1 = 1.
    SetStartLink("p", "F");
    EXPECT_EQ(FinishMessage(ReadFinishSummary(*dir.store(), "p")),
              "         Accomplished!         \n3 file(s) downloaded, 1 failed.\n"
              "The start page and 1 other page(s) could not be loaded.");
}

TEST(FinishSummaryTest, AFreshProjectHasNothingAndAFailedStartSaysSo) {
    TempDataDir dir;
    dir.CreateTestProject("fresh", "http://127.0.0.1/", dir.file("f"));
    std::optional<FinishSummary> summary = ReadFinishSummary(*dir.store(), "fresh");
    ASSERT_TRUE(summary);
    EXPECT_EQ(*summary, (FinishSummary{0, 0, 0, false, ""}));
    EXPECT_FALSE(summary->HasFailures());
    EXPECT_EQ(FinishMessage(summary),
              "         Accomplished!         \n0 file(s) downloaded, 0 failed.");

    SetStartLink("fresh", "F");
    summary = ReadFinishSummary(*dir.store(), "fresh");
    // A failed start page is counted in the third figure as well as flagged in the fourth.
    EXPECT_EQ(*summary, (FinishSummary{0, 0, 1, true, ""}));
    // FinishCounts gives the message without its "Accomplished!" line.
    EXPECT_EQ(FinishCounts(*summary),
              "0 file(s) downloaded, 0 failed.\nThe start page could not be loaded.");
}

TEST(FinishSummaryTest, MissingTablesGiveNoFiguresAndTheFirstLineAlone) {
    TempDataDir dir;
    EXPECT_FALSE(ReadFinishSummary(*dir.store(), "nosuch"));
    EXPECT_EQ(FinishMessage(std::nullopt), "         Accomplished!         ");
}

}  // namespace
