// The reasons table of a project: what it keeps, across a restart and a compaction, and what
// the readers give for a database that does not have it.
#include <gtest/gtest.h>

#include "platform/Database.h"
#include "store/DatabaseMaintenance.h"
#include "store/ProjectTables.h"
#include "store/ReasonTable.h"
#include "support/TempDataDir.h"
#include "support/TestStore.h"

namespace {

constexpr char kTitle[] = "why";

// A project with link rows 2 to 4 ("F", "O", "F") and file rows 1 to 3 ("F", "O", "F") beside
// its start link ("O"); the reasons of some of them.
void FillProject(TempDataDir& dir) {
    dir.CreateTestProject(kTitle, "http://h/", dir.file("dl"));
    Database& db = TestDb();
    db.Exec(
        "UPDATE \"whyL\" SET Status = 'O' WHERE ID = 1;"
        "INSERT INTO \"whyL\"(LinkURL, Status, ID) VALUES"
        "('http://h/refused.html', 'F', 2), ('http://h/missing.html', 'O', 3),"
        "('http://h/old.html', 'F', 4);"
        "INSERT INTO \"whyF\"(FileURL, Status, ID) VALUES"
        "('http://h/gone.zip', 'F', 1), ('http://h/a.jpg', 'O', 2), ('http://h/cut.zip', 'F', 3);");
    RecordLinkFailure(db, kTitle, 1, "connection refused");
    RecordLinkFailure(db, kTitle, 2, "404");  // walked all the same: still "O"
    RecordFileFailure(db, kTitle, 1, "503");
    RecordFileFailure(db, kTitle, 1, "404");  // the last attempt's reason wins
    RecordFileFailure(db, kTitle, 3, "cut short");
    RecordSkippedFile(db, kTitle, "http://h/small.jpg", "below the minimum size");
    RecordSkippedFile(db, kTitle, "http://h/small.jpg", "filter text not on the page");
    RecordSkippedFile(db, kTitle, "http://h/a.jpg", "filter text not on the page");
    RecordSkippedFile(db, kTitle, "file:///x.zip", "out of scope");
}

void ExpectTheReasons() {
    Database& db = TestDb();
    // The old failed link has no reason and is left out.
    EXPECT_EQ(FailedLinks(db, kTitle),
              (std::vector<ReasonLine>{{"http://h/refused.html", "connection refused"},
                                       {"http://h/missing.html", "404"}}));
    EXPECT_EQ(
        FailedFiles(db, kTitle),
        (std::vector<ReasonLine>{{"http://h/gone.zip", "404"}, {"http://h/cut.zip", "cut short"}}));
    // A skipped URL keeps its first reason; one recorded as a file on another page is no
    // longer skipped.
    EXPECT_EQ(SkippedFiles(db, kTitle),
              (std::vector<ReasonLine>{{"http://h/small.jpg", "below the minimum size"},
                                       {"file:///x.zip", "out of scope"}}));
    EXPECT_EQ(LinkFailureReason(db, kTitle, 2), "404");
    EXPECT_EQ(LinkFailureReason(db, kTitle, 0), std::nullopt);
}

TEST(ReasonTable, SurvivesARestartOfTheStore) {
    TempDataDir dir;
    FillProject(dir);
    dir.StopStore();
    ASSERT_TRUE(dir.StartStore());
    ExpectTheReasons();
}

TEST(ReasonTable, CompactionKeepsTheReasons) {
    TempDataDir dir;
    FillProject(dir);
    ASSERT_TRUE(CompactDatabase(*dir.store()));
    ExpectTheReasons();
}

// Run's retry queues the failed rows again: their reasons go, an error page's stays.
TEST(ReasonTable, RetriedFailuresLoseTheirReasons) {
    TempDataDir dir;
    FillProject(dir);
    ForgetRetriedFailures(TestDb(), kTitle);
    EXPECT_EQ(FailedLinks(TestDb(), kTitle),
              (std::vector<ReasonLine>{{"http://h/missing.html", "404"}}));
    EXPECT_TRUE(FailedFiles(TestDb(), kTitle).empty());
    EXPECT_EQ(SkippedFiles(TestDb(), kTitle).size(), 2U);
}

// A project from before the table: nothing to read, nothing fails.
TEST(ReasonTable, AProjectWithoutItHasNoReasons) {
    TempDataDir dir;
    FillProject(dir);
    DropReasonTable(TestDb(), kTitle);
    EXPECT_FALSE(HasReasonTable(TestDb(), kTitle));
    EXPECT_TRUE(FailedLinks(TestDb(), kTitle).empty());
    EXPECT_TRUE(FailedFiles(TestDb(), kTitle).empty());
    EXPECT_TRUE(SkippedFiles(TestDb(), kTitle).empty());
    EXPECT_EQ(LinkFailureReason(TestDb(), kTitle, 1), std::nullopt);
    CreateReasonTable(TestDb(), kTitle);
    EXPECT_TRUE(HasReasonTable(TestDb(), kTitle));
    EXPECT_TRUE(FailedLinks(TestDb(), kTitle).empty());
}

// Its name ends in neither "L" nor "F", so it never meets another project's tables, and the
// two tables keep their columns.
TEST(ReasonTable, StandsBesideTheProjectsTables) {
    TempDataDir dir;
    dir.CreateTestProject("a", "http://h/", dir.file("dl"));
    dir.CreateTestProject("aR", "http://h/", dir.file("dl"));
    EXPECT_TRUE(HasReasonTable(TestDb(), "a"));
    EXPECT_TRUE(HasReasonTable(TestDb(), "aR"));
    Statement links(TestDb(), SelectAllOrdered(LinkTableName("a")));
    EXPECT_EQ(links.ColumnCount(), 8);
    Statement files(TestDb(), SelectAllOrdered(FileTableName("a")));
    EXPECT_EQ(files.ColumnCount(), 4);
}

}  // namespace
