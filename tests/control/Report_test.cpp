// The report's exact bytes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "control/Report.h"
#include "store/ProjectStore.h"
#include "support/TempDataDir.h"
#include "support/TestStore.h"

namespace {

// Binary mode keeps each \r\n as written. A file that cannot be opened also reads as "", so an
// empty result alone does not prove that the file exists.
std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(ReportTest, ListsEveryFileInIdOrderWithItsOutcome) {
    TempDataDir dir;
    dir.CreateTestProject("rep", "http://h/", dir.file("dl"));
    // The rows go in as 2, 1, 3, 4, so the expected order can only come from sorting by ID. Each
    // row has a different status, to cover every form of line.
    TestDb().Exec(
        "INSERT INTO \"repF\"(FileURL, Status, ID) VALUES('http://h/b.zip', 'F', 2);"
        "INSERT INTO \"repF\"(FileURL, Status, ID) VALUES('http://h/a.jpg', 'O', 1);"
        "INSERT INTO \"repF\"(FileURL, Status, ID) VALUES('http://h/c.pdf', 'D', 3);"
        "INSERT INTO \"repF\"(FileURL, Status, ID) VALUES('http://h/d.gif', 'X', 4);");
    const std::string path = dir.file("report.txt");
    // The temporary stream is closed at the end of this statement, so the old text is on disk
    // before the report is written. It would show up in the comparison if the report were
    // appended.
    std::ofstream(path) << "an older, much longer report that must disappear completely";
    ASSERT_TRUE(WriteReport(*dir.store(), dir.workspace().currentProject, path));
    // The status column is ten characters wide: "Success" plus three spaces for O, "Failure" plus
    // three for F, ten spaces for D. The unknown status X gets no column at all. D and X count
    // only as found, hence 4 found, 1 downloaded and 1 failed.
    EXPECT_EQ(ReadAll(path),
              "project   title: rep\r\n\r\n"
              "Status    File URL\r\n\r\n"
              "Success   http://h/a.jpg\r\n"
              "Failure   http://h/b.zip\r\n"
              "          http://h/c.pdf\r\n"
              "http://h/d.gif\r\n"
              "4 file(s) found\r\n"
              "1 file(s) downloaded successfully\r\n"
              "1 file(s) failed\r\n");
}

TEST(ReportTest, EmptyProjectAndMissingTable) {
    TempDataDir dir;
    dir.CreateTestProject("none", "http://h/", dir.file("dl"));
    ASSERT_TRUE(WriteReport(*dir.store(), dir.workspace().currentProject, dir.file("r.txt")));
    EXPECT_EQ(ReadAll(dir.file("r.txt")),
              "project   title: none\r\n\r\nStatus    File URL\r\n\r\n"
              "0 file(s) found\r\n0 file(s) downloaded successfully\r\n0 file(s) failed\r\n");
    // Without its file table the project still gives a successful report, but an empty one: the
    // headings written to the same path just before are gone too.
    DropFileTable(TestDb(), "none");
    ASSERT_TRUE(WriteReport(*dir.store(), dir.workspace().currentProject, dir.file("r.txt")));
    EXPECT_EQ(ReadAll(dir.file("r.txt")), "");
    // The table is still missing, as in the successful call above, so the false result comes from
    // the directory that does not exist.
    EXPECT_FALSE(
        WriteReport(*dir.store(), dir.workspace().currentProject, dir.file("no/such/dir/r.txt")));
}

// After the counts, the report says where each file with a local file went; the lines
// above stay exactly as they were.
TEST(ReportTest, EndsWithWhereEachFileWent) {
    TempDataDir dir;
    dir.CreateTestProject("where", "http://h/", dir.file("dl"));
    // Row 4 has a local path but failed, and row 3 has no path. Neither appears under "Local
    // files", which lists just the two downloaded rows, each with its own name on disk although
    // both URLs end in same.zip.
    TestDb().Exec(
        "INSERT INTO \"whereF\"(FileURL, Status, ID, LocalPath) VALUES"
        "('http://h/a/same.zip', 'O', 1, '/dl/same.zip'),"
        "('http://h/b/same.zip', 'O', 2, '/dl/same1.zip'),"
        "('http://h/c.pdf', 'D', 3, ''),"
        "('http://cdn/img/x.jpg', 'F', 4, '/dl/img/x1.jpg');");
    ASSERT_TRUE(WriteReport(*dir.store(), dir.workspace().currentProject, dir.file("r.txt")));
    EXPECT_EQ(ReadAll(dir.file("r.txt")),
              "project   title: where\r\n\r\n"
              "Status    File URL\r\n\r\n"
              "Success   http://h/a/same.zip\r\n"
              "Success   http://h/b/same.zip\r\n"
              "          http://h/c.pdf\r\n"
              "Failure   http://cdn/img/x.jpg\r\n"
              "4 file(s) found\r\n"
              "2 file(s) downloaded successfully\r\n"
              "1 file(s) failed\r\n"
              "\r\nLocal files\r\n\r\n"
              "http://h/a/same.zip -> /dl/same.zip\r\n"
              "http://h/b/same.zip -> /dl/same1.zip\r\n");
}

// A file table from before local paths were remembered gives the report it always gave.
TEST(ReportTest, OlderFileTableWithoutLocalPaths) {
    TempDataDir dir;
    dir.CreateTestProject("old", "http://h/", dir.file("dl"));
    // The table is rebuilt with three columns, without LocalPath. The row 'first' with ID 0 is no
    // real file: two rows have status O, yet the report lists and counts one.
    TestDb().Exec(
        "DROP TABLE \"oldF\";"
        "CREATE TABLE \"oldF\"(FileURL varChar(255) UNIQUE,Status varChar(2),"
        "ID int NOT NULL PRIMARY KEY);"
        "INSERT INTO \"oldF\" VALUES('first', 'O', 0);"
        "INSERT INTO \"oldF\" VALUES('http://h/a.jpg', 'O', 1);");
    ASSERT_TRUE(WriteReport(*dir.store(), dir.workspace().currentProject, dir.file("r.txt")));
    EXPECT_EQ(ReadAll(dir.file("r.txt")),
              "project   title: old\r\n\r\nStatus    File URL\r\n\r\n"
              "Success   http://h/a.jpg\r\n"
              "1 file(s) found\r\n1 file(s) downloaded successfully\r\n0 file(s) failed\r\n");
}

// Another writer holding the file keeps it: the report neither empties nor appends to it.
TEST(ReportTest, FileBeingWrittenElsewhereIsLeftAlone) {
    TempDataDir dir;
    dir.CreateTestProject("busy", "http://h/", dir.file("dl"));
    const std::string path = dir.file("busy.txt");
    std::ofstream(path) << "someone else's lines";
    // Opened without O_TRUNC, so the text just written stays in place.
    const int other = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    // An flock lock belongs to the open file description, so this one conflicts with a separate
    // open in the same process and can play the other writer. It is held until the close below, so
    // a report that waited for the lock would never return.
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    EXPECT_FALSE(WriteReport(*dir.store(), dir.workspace().currentProject, path));
    EXPECT_EQ(ReadAll(path), "someone else's lines");
    ::close(other);
    // Closing the only descriptor released the lock, so the same call on the same path now
    // succeeds.
    ASSERT_TRUE(WriteReport(*dir.store(), dir.workspace().currentProject, path));
    // rfind with position 0 matches only at the start, so this checks that the report begins the
    // file and does not follow the old text.
    EXPECT_EQ(ReadAll(path).rfind("project   title: busy\r\n", 0), 0U);
}

}  // namespace
