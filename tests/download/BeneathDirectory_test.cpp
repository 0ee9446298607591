// Reaching a directory below the download directory: every level at once where the kernel can,
// under the same rules as the walk one level at a time.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "DownloadProbe.h"
#include "download/BeneathDirectory.h"

namespace {

namespace fs = std::filesystem;

struct LevelsCase {
    const char* relative;
    bool create;
    const char* reached;  // below the root; nullptr: refused with expectedError
    int expectedError;
};

class BeneathDirectoryTest : public ::testing::TestWithParam<LevelsCase> {
  protected:
    BeneathDirectoryTest() {
        fs::create_directories(m_root + "/a/b");
        fs::create_directories(m_root + "/c");
        fs::create_symlink(m_root + "/a", m_root + "/link");
    }

    ScratchDir m_scratch;
    std::string m_root = m_scratch.file("dl");
};

TEST_P(BeneathDirectoryTest, ReachesTheLevelOrRefusesIt) {
    const LevelsCase& c = GetParam();
    errno = 0;
    const FileDescriptor fd = OpenDirectoryBeneath(m_root, c.relative, c.create);
    if (c.reached == nullptr) {
        EXPECT_FALSE(fd.IsOpen()) << c.relative;
        EXPECT_EQ(errno, c.expectedError) << c.relative;
        return;
    }
    ASSERT_TRUE(fd.IsOpen()) << c.relative << ": " << errno;
    struct stat opened {};
    struct stat expected {};
    ASSERT_EQ(::fstat(fd.Get(), &opened), 0);
    ASSERT_EQ(::stat((m_root + "/" + c.reached).c_str(), &expected), 0);
    EXPECT_EQ(opened.st_ino, expected.st_ino) << c.relative;
}

INSTANTIATE_TEST_SUITE_P(Levels, BeneathDirectoryTest,
                         ::testing::Values(LevelsCase{"", false, ".", 0},
                                           LevelsCase{"a/b", false, "a/b", 0},
                                           LevelsCase{"a//b/", false, "a/b", 0},
                                           // ".." is refused even where it stays inside.
                                           LevelsCase{"a/../c", false, nullptr, EINVAL},
                                           LevelsCase{"./a", false, nullptr, EINVAL},
                                           // A link is no directory here, wherever it points.
                                           LevelsCase{"link/b", false, nullptr, ENOTDIR},
                                           LevelsCase{"link", true, nullptr, ENOTDIR},
                                           LevelsCase{"x/y", false, nullptr, ENOENT},
                                           LevelsCase{"x/y", true, "x/y", 0}));

}  // namespace
