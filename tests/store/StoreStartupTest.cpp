// Start-up of the store on a data directory: the encrypted database, the template rows,
// the second start, a missing "Path".
#include <gtest/gtest.h>

#include <QLockFile>
#include <QSettings>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/Database.h"
#include "platform/Settings.h"
#include "store/ProjectStore.h"
#include "store/StoreStartup.h"
#include "support/TempDataDir.h"
#include "support/TestStore.h"

namespace fs = std::filesystem;

namespace {

// Starts stores on temporary data directories and checks what each start leaves behind: rows read
// through the test's own connection, and the file itself once StopStore has closed it. TempDataDir
// gives a running store, or with false an unstarted one, so that a lock, an override or a settings
// file can be put in place first. The data path comes from an override or from the settings file;
// both outlast a single call, so each test sets what it needs before StartStore. ReadFileStart
// cuts its result to the bytes really read, so a short file never compares as if padded with
// zeros.
std::string ReadFileStart(const std::string& path, size_t size) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(size, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

// Where the user's settings file is looked for ($XDG_CONFIG_HOME), for this process.
void UseSettingsDirectory(const std::string& directory) {
    // setPath holds for the whole process until the next call and reaches only QSettings objects
    // made afterwards, so it must come before the code that reads the settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(directory));
}

}  // namespace

TEST(StoreStartup, FreshStartCreatesAnEncryptedFileWithTheThreeTemplateRows) {
    TempDataDir dir;
    ASSERT_TRUE(fs::exists(dir.database()));
    EXPECT_EQ(MasterRowCount(TestDb()), 3);

    const ProjectRecord defaults = ReadMasterRowByID(TestDb(), 0);
    EXPECT_EQ(defaults.title, "quorvane");
    EXPECT_EQ(defaults.pictureFilter, 1);
    EXPECT_EQ(defaults.maximumKb, 0);
    EXPECT_EQ(defaults.minimumKb, 16);
    EXPECT_EQ(defaults.depth, 2);
    EXPECT_EQ(defaults.maxDownloads, 20);
    EXPECT_EQ(defaults.linkScope, 1);
    EXPECT_EQ(defaults.mirrorDirectories, 1);
    EXPECT_EQ(defaults.existingFiles, 1);
    EXPECT_EQ(defaults.retryFailed, 1);
    EXPECT_EQ(defaults.linktail, 1);
    EXPECT_EQ(defaults.minimumWidth, 100);
    EXPECT_EQ(defaults.username, "");

    // Rows 0 and 1 carry the same title, so the template rows are read by ID; the title would not
    // tell them apart.
    const ProjectRecord reserved = ReadMasterRowByID(TestDb(), 1);
    EXPECT_EQ(reserved.title, "quorvane");
    EXPECT_EQ(reserved.depth, 0);

    const ProjectRecord background = ReadMasterRowByID(TestDb(), 2);
    EXPECT_EQ(background.downloadDirectory, "");
    EXPECT_EQ(background.depth, 6);
    EXPECT_EQ(background.maxDownloads, 50);
    EXPECT_EQ(ReadBackgroundPath(TestDb()), "");

    // No plain SQLite header: the file is encrypted.
    dir.StopStore();
    // The length 16 is given because the literal holds a zero byte: without it the string would
    // stop at 15 characters, differ from any 16 bytes read, and let a plain file pass.
    EXPECT_NE(ReadFileStart(dir.database(), 16), std::string("SQLite format 3\0", 16));
    // Open itself must throw, with no key and with a wrong one; a key problem that showed only at
    // the first query would fail here.
    EXPECT_THROW(Database::Open(dir.database(), std::nullopt), DbError);
    EXPECT_THROW(Database::Open(dir.database(), std::string("wrong")), DbError);
    auto keyed = Database::Open(dir.database(), DatabasePassword());
    EXPECT_EQ(CountRows(*keyed, "Select * FROM   quorvane ORDER BY ID"), 3);
}

// Another program holds the run lock: start-up does not compact, and the connection's key
// encrypts the new file all the same.
TEST(StoreStartup, ANewFileUnderARunLockHeldElsewhereIsEncryptedToo) {
    TempDataDir dir(false);
    QLockFile other(QString::fromStdString(dir.database() + ".lock"));
    // A timeout of 0 tries once without waiting. The lock object lives to the end of the test, so
    // the lock is held through the start, the stop and the reopening below.
    ASSERT_TRUE(other.tryLock(0));
    ASSERT_TRUE(dir.StartStore());
    EXPECT_EQ(MasterRowCount(TestDb()), 3);
    dir.StopStore();
    EXPECT_NE(ReadFileStart(dir.database(), 16), std::string("SQLite format 3\0", 16));
    EXPECT_THROW(Database::Open(dir.database(), std::nullopt), DbError);
    auto keyed = Database::Open(dir.database(), DatabasePassword());
    EXPECT_EQ(CountRows(*keyed, "Select * FROM   quorvane ORDER BY ID"), 3);
}

TEST(StoreStartup, TheFileHoldsNoOtherTables) {
    TempDataDir dir;
    Statement tables(TestDb(), "SELECT name FROM sqlite_master WHERE type = 'table'");
    std::vector<std::string> names;
    while (tables.Step())
        names.push_back(tables.ColumnText(0));
    // The whole list is compared, so an additional table of SQLite's own, such as sqlite_sequence,
    // would fail this too.
    EXPECT_EQ(names, std::vector<std::string>{"quorvane"});
}

TEST(StoreStartup, SecondStartInsertsNothing) {
    TempDataDir dir;
    dir.CreateTestProject("kept", "http://127.0.0.1/", dir.file("files"));
    dir.StopStore();
    ASSERT_TRUE(dir.StartStore());
    // Three template rows and one project make 4; template rows inserted a second time would make
    // 7.
    EXPECT_EQ(MasterRowCount(TestDb()), 4);
    EXPECT_EQ(ProjectTitles(TestDb()), std::vector<std::string>{"kept"});
}

TEST(StoreStartup, MissingPathEndsWithoutWritingAFile) {
    const std::string config = (fs::temp_directory_path() / "fennwick-noconfig").string();
    fs::create_directories(config);
    UseSettingsDirectory(config);
    // The directory exists but holds no settings file, so there is no path to read and StartStore
    // gives a null pointer instead of a store.
    EXPECT_FALSE(ReadDataPath().has_value());
    EXPECT_EQ(StartStore(), nullptr);
    const std::string message = MissingPathMessage();
    // The message has to name both the file to edit and the key to put in it.
    EXPECT_NE(message.find(SettingsFileName()), std::string::npos);
    EXPECT_NE(message.find("\"Path\""), std::string::npos);
    fs::remove_all(config);
}

TEST(StoreStartup, PathReadFromTheSettingsFile) {
    const fs::path root = fs::temp_directory_path() / "fennwick-config";
    fs::create_directories(root / "QJ fennwick");
    {
        // QSettings' native format on Unix keeps a file per application inside a directory per
        // organisation; here both have the same name.
        std::ofstream out(root / "QJ fennwick" / "QJ fennwick.conf");
        out << "[Settings]\nPath=/some/data/dir\n";
    }
    UseSettingsDirectory(root.string());
    EXPECT_EQ(ReadDataPath(), std::optional<std::string>("/some/data/dir"));
    EXPECT_EQ(DatabasePassword(), "271543");
    EXPECT_NE(SettingsFileName().find("QJ fennwick/QJ fennwick.conf"), std::string::npos);
    fs::remove_all(root);
}

TEST(StoreStartup, TrailingSlashInPathStillFindsTheDatabase) {
    TempDataDir dir(false);
    // Only the spelling of the path changes between the two starts. A fresh file would also have
    // three rows, so it is the check on dir.database() that shows the first start used the
    // expected place.
    OverrideDataPath(dir.path() + "/");
    ASSERT_TRUE(dir.StartStore());
    EXPECT_EQ(MasterRowCount(TestDb()), 3);
    EXPECT_TRUE(fs::exists(dir.database()));
    dir.StopStore();
    OverrideDataPath(dir.path());
    ASSERT_TRUE(dir.StartStore());
    EXPECT_EQ(MasterRowCount(TestDb()), 3);
}

// A system-wide settings file names a directory in each user's home ("~", $XDG_DATA_HOME):
// the first start makes it, with every missing level, for its owner only, and creates the
// database in it.
TEST(StoreStartup, FirstStartMakesTheMissingDataDirectoryOfThePath) {
    TempDataDir home(false);
    // An override would stand in for the settings file, and this test is about the path read from
    // that file.
    ClearDataPathOverride();
    const fs::path config = fs::path(home.path()) / "config";
    fs::create_directories(config / "QJ fennwick");
    {
        std::ofstream out(config / "QJ fennwick" / "QJ fennwick.conf");
        out << "[Settings]\nPath=~/share/qjfennwick\n";
    }
    UseSettingsDirectory(config.string());
    const char* const oldHome = std::getenv("HOME");
    // The value is copied before setenv, which may invalidate the pointer from getenv; afterwards
    // the pointer is only compared with null.
    const std::string keptHome = oldHome != nullptr ? oldHome : "";
    ::setenv("HOME", home.path().c_str(), 1);

    std::unique_ptr<Store> store = StartStore();
    ASSERT_NE(store, nullptr);
    const fs::path data = fs::path(home.path()) / "share" / "qjfennwick";
    EXPECT_TRUE(fs::exists(data / "QJfenn.qjf"));
    // Permissions are compared exactly: owner_all is 0700, so a directory made with the common
    // 0755 fails. The parent "share" was missing too and gets the same check.
    EXPECT_EQ(fs::status(data).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(data.parent_path()).permissions(), fs::perms::owner_all);
    // The store ends before HOME is put back, so all its work runs under the temporary home.
    store.reset();

    // A HOME that was not set is removed again rather than left as an empty string.
    if (oldHome != nullptr)
        ::setenv("HOME", keptHome.c_str(), 1);
    else
        ::unsetenv("HOME");
}

// --data-dir names a directory that exists; start-up never makes one for it.
TEST(StoreStartup, AnOverriddenPathIsNeverMade) {
    TempDataDir dir(false);
    const std::string missing = dir.file("not-there");
    OverrideDataPath(missing);
    // The directory is missing as in the test above, but here an override names it. The check
    // below holds whether StartStore returns a store or null.
    std::unique_ptr<Store> store = StartStore();
    EXPECT_FALSE(fs::exists(missing));
}
