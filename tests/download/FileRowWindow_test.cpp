// The scheduler's window on the file table: every row in order across batches, rows the
// crawlers append after the window reached the end, what the scheduler wrote kept, and rows
// it let go of read again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "download/FileRows.h"
#include "platform/Database.h"
#include "store/ProjectTables.h"
#include "support/TempDataDir.h"
#include "support/TestStore.h"

namespace {

class FileRowWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { m_data.CreateTestProject("w", "http://127.0.0.1/", m_data.file("dl")); }

    void AddRow(int id, const std::string& status = "D") {
        Statement insert(TestDb(),
                         "INSERT INTO " + m_table + "(FileURL, Status, ID) VALUES(?, ?, ?)");
        insert.Bind(1, "http://127.0.0.1/" + std::to_string(id)).Bind(2, status).Bind(3, id);
        insert.Run();
    }

    // The indexes the window gives from index on, one after the other.
    std::vector<int> WalkFrom(FileRowWindow& rows, int index) {
        std::vector<int> seen;
        for (const FileRow* row = rows.Find(TestDb(), index); row != nullptr;
             row = rows.Find(TestDb(), row->index + 1))
            seen.push_back(row->index);
        return seen;
    }

    TempDataDir m_data;
    const std::string m_table = FileTableName("w");
};

TEST_F(FileRowWindowTest, GivesEveryRowAcrossBatchesAndThoseAppendedLater) {
    std::vector<int> expected;
    for (int id = 1; id <= 600; ++id) {
        AddRow(id);
        expected.push_back(id);
    }
    FileRowWindow rows(m_table);
    EXPECT_EQ(WalkFrom(rows, 1), expected);
    EXPECT_EQ(rows.Find(TestDb(), 601), nullptr);
    AddRow(601);
    AddRow(602);
    EXPECT_EQ(WalkFrom(rows, 601), (std::vector<int>{601, 602}));
    const FileRow* row = rows.Find(TestDb(), 600);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->url, "http://127.0.0.1/600");
}

TEST_F(FileRowWindowTest, KeepsWhatTheSchedulerWroteAndReadsForgottenRowsAgain) {
    for (int id = 1; id <= 5; ++id)
        AddRow(id);
    FileRowWindow rows(m_table);
    ASSERT_NE(rows.Find(TestDb(), 1), nullptr);
    // The scheduler writes the table and tells the window; nobody else changes these rows.
    SetFileStatus(TestDb(), m_table, 3, "O");
    rows.SetStatus(3, "O");
    SetFileLocalPath(TestDb(), m_table, 4, "/dl/4");
    rows.SetLocalPath(4, "/dl/4");
    rows.ForgetBefore(3);
    EXPECT_EQ(rows.Find(TestDb(), 3)->status, "O");
    EXPECT_EQ(rows.Find(TestDb(), 4)->localPath, "/dl/4");
    EXPECT_EQ(rows.Find(TestDb(), 5)->status, "D");
    SetFileStatus(TestDb(), m_table, 1, "F");
    const FileRow* forgotten = rows.Find(TestDb(), 1);
    ASSERT_NE(forgotten, nullptr);
    EXPECT_EQ(forgotten->index, 1);
    EXPECT_EQ(forgotten->status, "F");
    EXPECT_EQ(WalkFrom(rows, 1), (std::vector<int>{1, 2, 3, 4, 5}));
}

}  // namespace
