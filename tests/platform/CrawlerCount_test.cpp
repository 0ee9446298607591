// The crawler count: the settings file's "Crawlers" and the text of --crawlers.
#include <gtest/gtest.h>

#include <QSettings>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/Settings.h"

namespace {

namespace fs = std::filesystem;

// Checks the crawler count in two steps: ParseCrawlerCount on bare texts, then ReadCrawlerCount on
// settings files written for the purpose. Whole numbers from 1 to 64 pass through. Other text
// gives nullopt from the parser, and the caller's default, here 5, from the reader.
struct CountCase {
    const char* text;
    std::optional<int> count;
};

class CrawlerCountText : public testing::TestWithParam<CountCase> {};

// Trailing characters reject the whole text instead of being cut off: "7x" is not 7 and "2.5" is
// not 2. "99999999999" does not fit an int and must give nullopt, not a wrapped value.
TEST_P(CrawlerCountText, IsAWholeNumberOfOneToSixtyFour) {
    EXPECT_EQ(ParseCrawlerCount(GetParam().text), GetParam().count) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CrawlerCountText,
    testing::Values(CountCase{"1", 1}, CountCase{"5", 5}, CountCase{"20", 20}, CountCase{"64", 64},
                    CountCase{"0", std::nullopt}, CountCase{"65", std::nullopt},
                    CountCase{"-3", std::nullopt}, CountCase{"abc", std::nullopt},
                    CountCase{"7x", std::nullopt}, CountCase{"2.5", std::nullopt},
                    CountCase{"", std::nullopt}, CountCase{"99999999999", std::nullopt}));

// A settings file of its own for each case: QSettings keeps what it read of a file.
struct FileCase {
    // Becomes part of the directory name and the test's name, so it must be unique and hold only
    // letters, digits or underscores.
    const char* name;
    const char* lines;  // the [Settings] group's lines
    int count;
};

class CrawlerCountSetting : public testing::TestWithParam<FileCase> {};

TEST_P(CrawlerCountSetting, FallsBackToTheDefaultUnlessValid) {
    const fs::path root =
        fs::temp_directory_path() /
        (std::string("fennwick-crawlers-") + GetParam().name + "-" + std::to_string(::getpid()));
    fs::create_directories(root / "QJ fennwick");
    {
        // The inner scope closes the stream, so the lines are on disk before the settings are
        // read.
        std::ofstream out(root / "QJ fennwick" / "QJ fennwick.conf");
        out << "[Settings]\n" << GetParam().lines;
    }
    // Only QSettings objects constructed after this call use the new path, so it must come before
    // the read.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(root.string()));
    EXPECT_EQ(ReadCrawlerCount(5), GetParam().count);
    fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CrawlerCountSetting,
    testing::Values(FileCase{"missing", "Path=/x\n", 5}, FileCase{"twenty", "Crawlers=20\n", 20},
                    FileCase{"one", "Crawlers=1\n", 1}, FileCase{"max", "Crawlers=64\n", 64},
                    FileCase{"zero", "Crawlers=0\n", 5}, FileCase{"over", "Crawlers=65\n", 5},
                    FileCase{"word", "Crawlers=many\n", 5}, FileCase{"empty", "Crawlers=\n", 5}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

}  // namespace
