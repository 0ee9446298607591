// Local file naming: the path under the download directory, numbered names, mirrored
// directories, and paths that must never leave the download directory.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "DownloadProbe.h"
#include "download/DirectoryPath.h"
#include "download/LocalNaming.h"
#include "download/ObjectPath.h"
#include "download/PathContainment.h"

namespace {

// One row of the table below. The label becomes part of the generated test name, so it has to be
// unique in the suite and may hold only letters, digits and underscores.
struct NamingCase {
    const char* label;
    bool trailingSlash;
    // 1 keeps the directories of the object path, 0 keeps its last segment only: "/a/b/img.jpg"
    // gives "a/b/img.jpg" or "img.jpg".
    int mirrorDirectories;
    // 0 looks for a free numbered name when the file is there already; 1 (overwrite) and 2
    // (resume) keep the name even then.
    int existingFiles;
    const char* objectPath;
    std::vector<std::string> existing;  // files present in the download directory
    const char* expected;               // relative to the download directory
};

class LocalPathTest : public ::testing::TestWithParam<NamingCase> {
  protected:
    ScratchDir m_scratch;
    // Built from m_scratch, so it has to stay declared after it. The directory itself is created
    // in the test body.
    std::string m_dl = m_scratch.file("dl");
};

TEST_P(LocalPathTest, BuildsTheExpectedPath) {
    const NamingCase& c = GetParam();
    std::filesystem::create_directories(m_dl);
    for (const auto& name : c.existing) {
        // A name in the list may carry directories of its own, such as "docs/a.zip", and writing
        // the file needs them to exist.
        std::filesystem::create_directories(std::filesystem::path(m_dl + "/" + name).parent_path());
        WriteWholeFile(m_dl + "/" + name, "old");
    }
    // Both spellings of the download directory must give the same result: the expected path below
    // has a single slash after m_dl either way.
    const NamingOptions options{c.trailingSlash ? m_dl + "/" : m_dl, c.mirrorDirectories,
                                c.existingFiles};
    const auto local = BuildLocalPath(c.objectPath, options);
    ASSERT_TRUE(local.has_value());
    EXPECT_EQ(*local, m_dl + "/" + c.expected);
    // Building a path also creates its parent directories. In the mirrored cases without existing
    // files nothing else here could have made "a/b".
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(*local).parent_path()));
}

// The number goes before the extension and counts up to the first free name in the target's own
// directory. With "docs/a.zip" and "docs/a1.zip" taken the result is "docs/a2.zip", and the
// "a2.zip" one level higher does not count as taken. Without an extension the number ends the
// name, so "readme" becomes "readme1", also when a directory such as "v1.2" has a dot.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalPathTest,
    ::testing::Values(
        NamingCase{"RestoreCreatesDirs", false, 1, 1, "/a/b/img.jpg", {}, "a/b/img.jpg"},
        NamingCase{"RestoreTrailingSlash", true, 1, 1, "/a/b/img.jpg", {}, "a/b/img.jpg"},
        NamingCase{"RestoreOverwriteKeepsName",
                   false,
                   1,
                   1,
                   "/a/b/img.jpg",
                   {"a/b/img.jpg"},
                   "a/b/img.jpg"},
        NamingCase{"RestoreResumeKeepsName", false, 1, 2, "/a/img.jpg", {"a/img.jpg"}, "a/img.jpg"},
        NamingCase{"RestoreNumbersPastTaken",
                   false,
                   1,
                   0,
                   "/docs/a.zip",
                   {"docs/a.zip", "docs/a1.zip", "a2.zip"},
                   "docs/a2.zip"},
        NamingCase{"FlatOverwriteKeepsName", false, 0, 1, "/a/b/img.jpg", {"img.jpg"}, "img.jpg"},
        NamingCase{"FlatResumeKeepsName", true, 0, 2, "/a/b/img.jpg", {"img.jpg"}, "img.jpg"},
        NamingCase{"FlatFreeName", false, 0, 0, "/a/b/img.jpg", {}, "img.jpg"},
        NamingCase{"FlatNumbersPastTaken",
                   false,
                   0,
                   0,
                   "/a/b/img.jpg",
                   {"img.jpg", "img1.jpg"},
                   "img2.jpg"},
        NamingCase{"FlatNumberWithoutExtension", true, 0, 0, "/x/readme", {"readme"}, "readme1"},
        NamingCase{
            "DotInDirectoryIsNoExtension", false, 0, 0, "/v1.2/readme", {"readme"}, "readme1"},
        NamingCase{"BackslashIsASeparator", false, 1, 1, "/a\\b\\c.txt", {}, "a/b/c.txt"},
        NamingCase{"QueryBelongsToTheName", false, 0, 1, "/get.php?id=7", {}, "get.php?id=7"}),
    [](const auto& info) { return std::string(info.param.label); });

// Paths whose segments would climb out of the download directory, or that name no file.
class HostilePathTest : public ::testing::TestWithParam<const char*> {};

// Neither the layout nor the way existing files are treated may matter, so each path is tried in
// all six combinations and has to give no path at all.
TEST_P(HostilePathTest, IsRefusedInEveryLayout) {
    ScratchDir scratch;
    const std::string dl = scratch.file("dl");
    std::filesystem::create_directories(dl);
    for (int restore = 0; restore <= 1; ++restore) {
        for (int overwrite = 0; overwrite <= 2; ++overwrite) {
            EXPECT_FALSE(BuildLocalPath(GetParam(), NamingOptions{dl, restore, overwrite}))
                << "restore " << restore << " overwrite " << overwrite;
        }
    }
    // Nothing was created beside the download directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()),
                            std::filesystem::directory_iterator()),
              1);
}

// Dot segments are refused even where they would resolve inside, as in "/./x.jpg". A backslash
// separates segments like a slash, so mixing the two hides no climb. "/dir/", "/" and the empty
// path leave no file name to write to.
INSTANTIATE_TEST_SUITE_P(Paths, HostilePathTest,
                         ::testing::Values("/../x.jpg", "/a/../../x.jpg", "/a/b/../../../x.jpg",
                                           "/./x.jpg", "/..", "/a/..", "/a/.", "/dir/", "/",
                                           "\\..\\x.jpg", "/a/..\\..\\x.jpg", "..", ""));

// Joined to an empty directory, "/img.jpg" would point at the root of the file system.
TEST(LocalPath, NoDownloadDirectoryIsRefused) {
    EXPECT_FALSE(BuildLocalPath("/img.jpg", NamingOptions{"", 0, 1}));
    EXPECT_FALSE(BuildLocalPath("/img.jpg", NamingOptions{"", 1, 1}));
}

// Escaped dots, slashes and backslashes reach the naming code through the URL splitter here.
// Either step may refuse the URL; the test fails only when a path is returned that lies outside,
// or when something appears beside "dl".
TEST(LocalPath, CrackedUrlsStayInside) {
    ScratchDir scratch;
    const std::string dl = scratch.file("dl");
    std::filesystem::create_directories(dl);
    for (const char* url :
         {"http://h/a/%2e%2e/%2E%2E/x.jpg", "http://h/a/..%2f..%2fx.jpg", "http://h/%2e/y.png",
          "http://h/a/b/../../../../etc/passwd", "http://h/..%5c..%5cz", "http://h/a/.%2e/w"}) {
        const auto objectPath = SplitFileUrl(url);
        if (!objectPath)
            continue;
        const auto local = BuildLocalPath(*objectPath, NamingOptions{dl, 1, 1});
        if (local) {
            EXPECT_TRUE(IsInsideDirectory(*local, dl)) << url << " -> " << *local;
        }
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()),
                            std::filesystem::directory_iterator()),
              1);
}

// The query stays in the object path, which is how a name like "get.php?id=7" comes about in the
// cases above.
TEST(LocalPath, UnsplittableUrlsFail) {
    EXPECT_FALSE(SplitFileUrl("not a url"));
    EXPECT_FALSE(SplitFileUrl("mailto:someone@example.test"));
    EXPECT_EQ(SplitFileUrl("file:///tmp/x.jpg"), "/tmp/x.jpg");  // a local file has no host
    EXPECT_EQ(SplitFileUrl("http://example.test/a/b.jpg?x=1"), "/a/b.jpg?x=1");
}

// Only the text of the paths counts, so none of them has to exist. "/tmp/dla" begins with the
// characters of "/tmp/dl" but is a sibling, so a plain prefix comparison would not do. The
// directory does not count as inside itself, with or without a final slash.
TEST(Containment, ReadsPathsLexically) {
    EXPECT_TRUE(IsInsideDirectory("/tmp/dl/a/b.jpg", "/tmp/dl"));
    EXPECT_TRUE(IsInsideDirectory("/tmp/dl//a/b.jpg", "/tmp/dl/"));
    EXPECT_FALSE(IsInsideDirectory("/tmp/dla/b.jpg", "/tmp/dl"));
    EXPECT_FALSE(IsInsideDirectory("/tmp/dl/../x", "/tmp/dl"));
    EXPECT_FALSE(IsInsideDirectory("/tmp/dl", "/tmp/dl"));
    EXPECT_FALSE(IsInsideDirectory("/tmp/dl/", "/tmp/dl"));
    EXPECT_TRUE(IsInsideDirectory("/x", "/"));
}

// The three parts joined give the path again: the directory keeps its final slash and the
// extension its dot.
struct SplitCase {
    const char* path;
    const char* directory;
    const char* name;
    const char* extension;
};

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, SplitsLikePathRules) {
    const auto parts = SplitObjectPath(GetParam().path);
    EXPECT_EQ(parts.directory, GetParam().directory);
    EXPECT_EQ(parts.name, GetParam().name);
    EXPECT_EQ(parts.extension, GetParam().extension);
}

// The last dot of the last segment starts the extension, so "/a.tar.gz" splits into "a.tar" and
// ".gz". A name that begins with its only dot is all extension and leaves the name empty.
INSTANTIATE_TEST_SUITE_P(Paths, SplitTest,
                         ::testing::Values(SplitCase{"/a/b/img.jpg", "/a/b/", "img", ".jpg"},
                                           SplitCase{"/v1.2/readme", "/v1.2/", "readme", ""},
                                           SplitCase{"/a.tar.gz", "/", "a.tar", ".gz"},
                                           SplitCase{"/d/.hidden", "/d/", "", ".hidden"},
                                           SplitCase{"/d/", "/d/", "", ""}));

struct TypeCase {
    std::string extension;
    std::string type;
};

class TypeTextTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(TypeTextTest, CutsTheExtension) {
    EXPECT_EQ(TypeText(GetParam().extension), GetParam().type);
}

// The dot is dropped and at most 19 characters stay: 24 are cut to 19, while exactly 19 pass
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Extensions, TypeTextTest,
    ::testing::Values(TypeCase{".jpeg", "jpeg"}, TypeCase{"", ""}, TypeCase{".", ""},
                      TypeCase{"." + std::string(24, 'x'), std::string(19, 'x')},
                      TypeCase{"." + std::string(19, 'y'), std::string(19, 'y')}));

// The file on disk keeps all 24 characters of an extension that TypeText would shorten.
TEST(TypeText, CutAppliesToTheDisplayOnly) {
    ScratchDir scratch;
    const std::string extension = "." + std::string(24, 'e');
    EXPECT_EQ(BuildLocalPath("/f" + extension, NamingOptions{scratch.path(), 0, 1}),
              scratch.file("f" + extension));
}

// 1 means success; a trailing slash adds no level, and an empty path succeeds with nothing to
// create.
TEST(MakeDirectoryPath, CreatesEveryMissingLevel) {
    ScratchDir scratch;
    EXPECT_EQ(MakeDirectoryPath(scratch.file("a/b/c")), 1);
    EXPECT_TRUE(std::filesystem::is_directory(scratch.file("a/b/c")));
    EXPECT_EQ(MakeDirectoryPath(scratch.file("x/y/")), 1);
    EXPECT_TRUE(std::filesystem::is_directory(scratch.file("x/y")));
    EXPECT_EQ(MakeDirectoryPath(""), 1);
}

TEST(MakeDirectoryPath, FailsBelowAFile) {
    ScratchDir scratch;
    WriteWholeFile(scratch.file("plain"), "x");
    EXPECT_EQ(MakeDirectoryPath(scratch.file("plain/sub/")), 0);
    EXPECT_EQ(MakeDirectoryPath(scratch.file("plain/sub")), 0);
    // Read directly after the call under test, because a later library call may overwrite errno.
    EXPECT_EQ(errno, ENOTDIR);  // the reason shown to the user
}

}  // namespace
