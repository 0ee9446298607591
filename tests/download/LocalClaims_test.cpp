// The run's claims on local paths: no two rows end with one file, a row keeps the path it
// chose before, numbered names past many taken ones, symbolic links in the tree, and a tree
// that changes during the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DownloadProbe.h"
#include "download/FileOrigin.h"
#include "download/LocalFile.h"
#include "download/LocalNaming.h"
#include "store/ProjectRecord.h"

namespace {

namespace fs = std::filesystem;

class ClaimsTest : public ::testing::Test {
  protected:
    ClaimsTest() { fs::create_directories(m_dl); }

    // The path relative to the download directory, or "<none>".
    std::string Claim(LocalNames& names, int row, const std::string& objectPath,
                      const std::string& stored = "") {
        const auto choice = names.Claim(row, objectPath, stored, SourceKey(objectPath));
        if (!choice)
            return "<none>";
        EXPECT_EQ(choice->path.root, m_dl);
        return choice->path.relative;
    }

    ScratchDir m_scratch;
    std::string m_dl = m_scratch.file("dl");
};

struct SharedPathCase {
    const char* label;
    int mirrorDirectories;
    int existingFiles;
    const char* first;  // object paths of two rows, the same local file by the plain rules
    const char* second;
    const char* firstLocal;
    const char* secondLocal;
};

class SharedPathTest : public ClaimsTest, public ::testing::WithParamInterface<SharedPathCase> {};

TEST_P(SharedPathTest, SecondRowGetsANumberedName) {
    const SharedPathCase& c = GetParam();
    LocalNames names(NamingOptions{m_dl, c.mirrorDirectories, c.existingFiles});
    EXPECT_EQ(Claim(names, 1, c.first), c.firstLocal);
    EXPECT_EQ(Claim(names, 2, c.second), c.secondLocal);
    // Claiming again gives each row its own path back.
    EXPECT_EQ(Claim(names, 2, c.second), c.secondLocal);
    EXPECT_EQ(Claim(names, 1, c.first), c.firstLocal);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SharedPathTest,
    ::testing::Values(SharedPathCase{"FlatOverwrite", 0, OVERWRITE, "/a/same.zip", "/b/same.zip",
                                     "same.zip", "same1.zip"},
                      SharedPathCase{"FlatResume", 0, RESUME, "/a/same.zip", "/b/same.zip",
                                     "same.zip", "same1.zip"},
                      SharedPathCase{"FlatSaveAsOther", 0, SAVE_AS_OTHER, "/a/same.zip",
                                     "/b/same.zip", "same.zip", "same1.zip"},
                      // The same object path on two hosts.
                      SharedPathCase{"MirroredOverwrite", 1, OVERWRITE, "/x/same.zip",
                                     "/x/same.zip", "x/same.zip", "x/same1.zip"},
                      SharedPathCase{"MirroredResume", 1, RESUME, "/x//same.zip", "/x/same.zip",
                                     "x/same.zip", "x/same1.zip"},
                      SharedPathCase{"MirroredSaveAsOther", 1, SAVE_AS_OTHER, "/x/same", "/x/same",
                                     "x/same", "x/same1"}),
    [](const auto& info) { return std::string(info.param.label); });

// A file of another host (or another row of an earlier run) never replaces the one that a
// row of the project owns, whatever the mode; a file no row owns is still overwritten.
TEST_F(ClaimsTest, EarlierClaimsOfTheProjectAreKeptFromOtherRows) {
    fs::create_directories(m_dl + "/img");
    WriteWholeFile(m_dl + "/img/a.jpg", "the site's own");
    WriteWholeFile(m_dl + "/img/b.jpg", "nobody's");
    LocalNames names(NamingOptions{m_dl, 1, OVERWRITE});
    names.AddClaim(1, m_dl + "/img/a.jpg");
    EXPECT_EQ(Claim(names, 7, "/img/a.jpg"), "img/a1.jpg");
    EXPECT_EQ(Claim(names, 8, "/img/b.jpg"), "img/b.jpg");
    EXPECT_EQ(ReadWholeFile(m_dl + "/img/a.jpg"), "the site's own");
}

// A row that chose a name before continues that file: the numbered name of "save as
// another file" is not chosen afresh, and the worker is told to resume it.
TEST_F(ClaimsTest, RowKeepsItsStoredPathAndResumesIt) {
    WriteWholeFile(m_dl + "/big.zip", "someone else's");
    WriteWholeFile(m_dl + "/big1.zip", "partial");
    SetOriginAttribute(m_dl + "/big1.zip", "9000\n\n" + SourceKey("http://h/files/big.zip"));
    LocalNames names(NamingOptions{m_dl, 0, SAVE_AS_OTHER});
    names.AddClaim(4, m_dl + "/big1.zip");
    const auto own =
        names.Claim(4, "/files/big.zip", m_dl + "/big1.zip", SourceKey("http://h/files/big.zip"));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->path.Full(), m_dl + "/big1.zip");
    EXPECT_TRUE(own->ownFile);
    const auto fresh = names.Claim(5, "/other/big.zip", "", SourceKey("http://h/other/big.zip"));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->path.relative, "big2.zip");
    EXPECT_FALSE(fresh->ownFile);
}

// A path chosen in this run and claimed again before its file exists (a row claimed ahead
// of its slot) leaves the worker nothing to continue; a stored path of an earlier run with
// no file yet is still the row's own.
TEST_F(ClaimsTest, APathChosenInThisRunIsNoOwnFileUntilItsFileExists) {
    LocalNames names(NamingOptions{m_dl, 0, OVERWRITE});
    const std::string source = SourceKey("http://h/img/new.png");
    const auto first = names.Claim(1, "/img/new.png", "", source);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->ownFile);
    const auto again = names.Claim(1, "/img/new.png", first->path.Full(), source);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->path.Full(), first->path.Full());
    EXPECT_FALSE(again->ownFile);
    names.AddClaim(2, m_dl + "/old.png");
    const auto stored =
        names.Claim(2, "/img/old.png", m_dl + "/old.png", SourceKey("http://h/img/old.png"));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->ownFile);
}

// The row's stored path holds a file it did not start: one that another project downloaded
// there, or the user's own, put there while the row waited (paused or killed before its
// file was created). "Save as another file" leaves it and takes a new name; the other modes
// keep the path but do not continue that file as the row's own.
TEST_F(ClaimsTest, FileThatTheRowDidNotStartIsNoOwnFile) {
    const std::string source = SourceKey("http://h/x/a.zip");
    struct Case {
        const char* label;
        int existingFiles;
        const char* origin;  // nullptr: no attribute
        const char* local;
        bool ownFile;
    };
    const std::string otherOrigin = "70000\n\"B\"\n" + SourceKey("http://h/y/a.zip");
    const std::string ownOrigin = "60000\n\"A\"\n" + source;
    const Case cases[] = {
        {"RenameOtherSource", SAVE_AS_OTHER, otherOrigin.c_str(), "a1.zip", false},
        {"RenameNoOrigin", SAVE_AS_OTHER, nullptr, "a1.zip", false},
        {"RenameOwnSource", SAVE_AS_OTHER, ownOrigin.c_str(), "a.zip", true},
        {"OverwriteOtherSource", OVERWRITE, otherOrigin.c_str(), "a.zip", false},
        {"ResumeNoOrigin", RESUME, nullptr, "a.zip", false},
        {"ResumeOwnSource", RESUME, ownOrigin.c_str(), "a.zip", true},
    };
    for (const Case& c : cases) {
        ScratchDir scratch;
        const std::string dl = scratch.file("dl");
        fs::create_directories(dl);
        WriteWholeFile(dl + "/a.zip", "somebody's file");
        if (c.origin != nullptr)
            SetOriginAttribute(dl + "/a.zip", c.origin);
        LocalNames names(NamingOptions{dl, 0, c.existingFiles});
        names.AddClaim(3, dl + "/a.zip");
        const auto choice = names.Claim(3, "/x/a.zip", dl + "/a.zip", source);
        ASSERT_TRUE(choice) << c.label;
        EXPECT_EQ(choice->path.relative, c.local) << c.label;
        EXPECT_EQ(choice->ownFile, c.ownFile) << c.label;
        EXPECT_EQ(ReadWholeFile(dl + "/a.zip"), "somebody's file") << c.label;
    }
}

// A stored path that no longer lies below the download directory, or that another row
// owns, is not used: the row gets a new name.
TEST_F(ClaimsTest, StoredPathOutsideOrOwnedElsewhereIsChosenAfresh) {
    for (const std::string& stored : {m_scratch.file("old-dl/pic.jpg"), m_dl + "/../pic.jpg",
                                      m_dl + "/a/./pic.jpg", m_dl + "/", m_dl + "/taken.jpg"}) {
        LocalNames fresh(NamingOptions{m_dl, 0, OVERWRITE});
        fresh.AddClaim(1, m_dl + "/taken.jpg");
        const auto choice = fresh.Claim(2, "/pic.jpg", stored, SourceKey("http://h/pic.jpg"));
        ASSERT_TRUE(choice) << stored;
        EXPECT_EQ(choice->path.relative, "pic.jpg") << stored;
        EXPECT_FALSE(choice->ownFile) << stored;
    }
    EXPECT_FALSE(fs::exists(m_scratch.file("pic.jpg")));
}

// Numbers do not stop at 10000, and a name found on disk after the directory was read
// is passed, not overwritten.
TEST_F(ClaimsTest, NumberedNamesGoOnPastTenThousand) {
    WriteWholeFile(m_dl + "/img.jpg", "0");
    for (int k = 1; k <= 10000; ++k)
        WriteWholeFile(m_dl + "/img" + std::to_string(k) + ".jpg", std::to_string(k));
    LocalNames names(NamingOptions{m_dl, 0, SAVE_AS_OTHER});
    EXPECT_EQ(Claim(names, 1, "/a/img.jpg"), "img10001.jpg");
    WriteWholeFile(m_dl + "/img10002.jpg", "came later");
    EXPECT_EQ(Claim(names, 2, "/b/img.jpg"), "img10003.jpg");
    EXPECT_EQ(Claim(names, 3, "/c/other.jpg"), "other.jpg");
    EXPECT_EQ(ReadWholeFile(m_dl + "/img10000.jpg"), "10000");
    EXPECT_EQ(ReadWholeFile(m_dl + "/img10002.jpg"), "came later");
}

struct ClaimStep {
    std::vector<std::string> appearing;  // files put into the directory before this claim
    const char* objectPath;
    const char* expected;
};

struct NumberedCase {
    const char* label;
    int existingFiles;
    std::vector<std::string> existing;  // files in the directory when the run starts
    std::vector<ClaimStep> claims;      // one row each, rows 1, 2, ... in order
};

class NumberedNamesTest : public ClaimsTest, public ::testing::WithParamInterface<NumberedCase> {};

// The flat layout's numbered names: the lowest number that is neither on disk nor claimed,
// from one reading of the directory; a file that appears later is passed, never overwritten.
TEST_P(NumberedNamesTest, TakeTheLowestFreeNumber) {
    const NumberedCase& c = GetParam();
    for (const std::string& name : c.existing)
        WriteWholeFile(m_dl + "/" + name, "before " + name);
    LocalNames names(NamingOptions{m_dl, 0, c.existingFiles});
    std::vector<std::string> appeared;
    int row = 0;
    for (const ClaimStep& step : c.claims) {
        for (const std::string& name : step.appearing) {
            WriteWholeFile(m_dl + "/" + name, "later " + name);
            appeared.push_back(name);
        }
        EXPECT_EQ(Claim(names, ++row, step.objectPath), step.expected) << "row " << row;
    }
    for (const std::string& name : c.existing)
        EXPECT_EQ(ReadWholeFile(m_dl + "/" + name), "before " + name);
    for (const std::string& name : appeared)
        EXPECT_EQ(ReadWholeFile(m_dl + "/" + name), "later " + name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberedNamesTest,
    ::testing::Values(NumberedCase{"GapsAreFilledFirst",
                                   SAVE_AS_OTHER,
                                   {"img.jpg", "img1.jpg", "img3.jpg", "img5.jpg"},
                                   {{{}, "/a/img.jpg", "img2.jpg"},
                                    {{}, "/b/img.jpg", "img4.jpg"},
                                    {{}, "/c/img.jpg", "img6.jpg"}}},
                      NumberedCase{"FilesAppearingMeanwhileArePassed",
                                   SAVE_AS_OTHER,
                                   {"img.jpg"},
                                   {{{}, "/a/img.jpg", "img1.jpg"},
                                    {{"img2.jpg", "img3.jpg"}, "/b/img.jpg", "img4.jpg"},
                                    {{"img.gif"}, "/c/img.gif", "img1.gif"},
                                    {{"img6.jpg"}, "/d/img.jpg", "img5.jpg"},
                                    {{}, "/e/img.jpg", "img7.jpg"}}},
                      NumberedCase{"AFreePlainNameAppearingMeanwhileIsPassed",
                                   SAVE_AS_OTHER,
                                   {"other.txt"},
                                   {{{}, "/a/other.txt", "other1.txt"},
                                    {{"new.zip"}, "/a/new.zip", "new1.zip"}}},
                      NumberedCase{"StemsAndExtensionsCountApart",
                                   SAVE_AS_OTHER,
                                   {"a.zip", "a1.zip", "a.pdf"},
                                   {{{}, "/x/a.zip", "a2.zip"},
                                    {{}, "/x/b.zip", "b.zip"},
                                    {{}, "/x/a.pdf", "a1.pdf"},
                                    {{}, "/y/a.zip", "a3.zip"},
                                    {{}, "/y/b.zip", "b1.zip"},
                                    {{}, "/x/a", "a"},
                                    {{}, "/y/a", "a1"}}},
                      NumberedCase{"OverwriteNumbersOnlyWhatAnotherRowClaims",
                                   OVERWRITE,
                                   {"a.zip", "a1.zip"},
                                   {{{}, "/x/a.zip", "a.zip"},
                                    {{}, "/y/a.zip", "a2.zip"},
                                    {{"a3.zip"}, "/z/a.zip", "a4.zip"}}}),
    [](const auto& info) { return std::string(info.param.label); });

struct LinkCase {
    const char* label;
    int mirrorDirectories;
    int existingFiles;
    const char* objectPath;
    const char* expected;  // relative path, or "<none>" when the row fails
};

class PlantedLinkTest : public ClaimsTest, public ::testing::WithParamInterface<LinkCase> {
  protected:
    void SetUp() override {
        fs::create_directories(m_outside);
        WriteWholeFile(m_outside + "/victim", "precious");
        fs::create_symlink(m_outside + "/victim", m_dl + "/a.zip");
        fs::create_symlink(m_outside, m_dl + "/sub");
        fs::create_directories(m_dl + "/real");
        fs::create_symlink(m_outside, m_dl + "/real/deeper");
    }

    std::string m_outside = m_scratch.file("outside");
};

TEST_P(PlantedLinkTest, IsNeverFollowed) {
    const LinkCase& c = GetParam();
    LocalNames names(NamingOptions{m_dl, c.mirrorDirectories, c.existingFiles});
    EXPECT_EQ(Claim(names, 1, c.objectPath), c.expected);
    EXPECT_EQ(ReadWholeFile(m_outside + "/victim"), "precious");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_outside), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Links, PlantedLinkTest,
    ::testing::Values(
        LinkCase{"FileOverwrite", 0, OVERWRITE, "/x/a.zip", "<none>"},
        LinkCase{"FileResume", 0, RESUME, "/x/a.zip", "<none>"},
        LinkCase{"FileSaveAsOtherTakesAnotherName", 0, SAVE_AS_OTHER, "/x/a.zip", "a1.zip"},
        LinkCase{"MirroredFile", 1, OVERWRITE, "/a.zip", "<none>"},
        LinkCase{"MirroredLevel", 1, OVERWRITE, "/sub/a.zip", "<none>"},
        LinkCase{"MirroredLevelSaveAsOther", 1, SAVE_AS_OTHER, "/sub/new/a.zip", "<none>"},
        LinkCase{"DeeperLevel", 1, RESUME, "/real/deeper/b.zip", "<none>"}),
    [](const auto& info) { return std::string(info.param.label); });

// The directories of the latest claims stay open for the next file of the same directory;
// one that was removed meanwhile is made again, and a link put in its place is refused.
TEST_F(ClaimsTest, ADirectoryChangedAfterAClaimIsReachedAgain) {
    const std::string outside = m_scratch.file("outside");
    fs::create_directories(outside);
    LocalNames names(NamingOptions{m_dl, 1, OVERWRITE});
    EXPECT_EQ(Claim(names, 1, "/a/b/one.jpg"), "a/b/one.jpg");
    fs::remove_all(m_dl + "/a");
    EXPECT_EQ(Claim(names, 2, "/a/b/two.jpg"), "a/b/two.jpg");
    EXPECT_TRUE(fs::is_directory(m_dl + "/a/b"));
    fs::remove_all(m_dl + "/a/b");
    fs::create_symlink(outside, m_dl + "/a/b");
    EXPECT_EQ(Claim(names, 3, "/a/b/three.jpg"), "<none>");
    EXPECT_EQ(Claim(names, 4, "/a/four.jpg"), "a/four.jpg");
    EXPECT_TRUE(fs::is_empty(outside));
    // Moved away: the next file goes to the path, not into the moved directory.
    EXPECT_EQ(Claim(names, 5, "/c/five.jpg"), "c/five.jpg");
    fs::rename(m_dl + "/c", m_dl + "/moved");
    EXPECT_EQ(Claim(names, 6, "/c/six.jpg"), "c/six.jpg");
    EXPECT_TRUE(fs::is_directory(m_dl + "/c"));
}

// A round of claims checks a kept directory once; the next round finds it moved away and
// makes the path again, as a claim outside any round does.
TEST_F(ClaimsTest, ADirectoryMovedInARoundIsReachedAgainInTheNext) {
    LocalNames names(NamingOptions{m_dl, 1, OVERWRITE});
    {
        const LocalNames::Round round(names);
        EXPECT_EQ(Claim(names, 1, "/c/one.jpg"), "c/one.jpg");
        fs::rename(m_dl + "/c", m_dl + "/moved");
    }
    const LocalNames::Round next(names);
    EXPECT_EQ(Claim(names, 2, "/c/two.jpg"), "c/two.jpg");
    EXPECT_TRUE(fs::is_directory(m_dl + "/c"));
}

// The worker's side: a link planted after the path was chosen still leads nowhere.
TEST_F(ClaimsTest, LocalFileRefusesLinksAtEveryLevel) {
    const std::string outside = m_scratch.file("outside");
    fs::create_directories(outside);
    WriteWholeFile(outside + "/victim", "precious");
    fs::create_symlink(outside + "/victim", m_dl + "/a.zip");
    fs::create_symlink(outside, m_dl + "/sub");
    for (const char* relative : {"a.zip", "sub/victim", "sub/new.zip"}) {
        for (const auto mode :
             {LocalFile::Mode::Rewrite, LocalFile::Mode::Append, LocalFile::Mode::CreateNew}) {
            LocalFile file(LocalFilePath(m_dl, relative), mode);
            EXPECT_FALSE(file.IsOpen()) << relative;
        }
        EXPECT_EQ(GetLocalFileSize(LocalFilePath(m_dl, relative)), 0u) << relative;
    }
    EXPECT_EQ(ReadWholeFile(outside + "/victim"), "precious");
    EXPECT_FALSE(fs::exists(outside + "/new.zip"));

    // The download directory itself may be a link: the user chose it.
    fs::create_symlink(m_dl, m_scratch.file("dl-link"));
    LocalFile file(LocalFilePath(m_scratch.file("dl-link"), "plain.bin"), LocalFile::Mode::Rewrite);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.Write("abc", 3));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadWholeFile(m_dl + "/plain.bin"), "abc");
    EXPECT_EQ(GetLocalFileSize(LocalFilePath(m_scratch.file("dl-link"), "plain.bin")), 3u);
}

}  // namespace
