// The live block's lines on terminals of any width: the URL gives way, cut in its middle so
// that the host and the file name stay; the status and the byte counts are never cut.
#include <gtest/gtest.h>

#include "cli/LineFit.h"
#include "run/SlotTable.h"

namespace {

struct CutCase {
    const char* url;
    int width;
    const char* expected;
};

void PrintTo(const CutCase& c, std::ostream* out) {
    *out << c.url << " in " << c.width;
}

class CutUrlTest : public testing::TestWithParam<CutCase> {};

TEST_P(CutUrlTest, KeepsTheStartAndTheFileName) {
    const CutCase& c = GetParam();
    const std::string cut = CutUrl(c.url, c.width);
    EXPECT_EQ(cut, c.expected);
    EXPECT_LE(Columns(cut), static_cast<size_t>(std::max(c.width, 0)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CutUrlTest,
    testing::Values(
        CutCase{"http://h/a/b.jpg", 40, "http://h/a/b.jpg"},
        CutCase{"http://h/a/b.jpg", 16, "http://h/a/b.jpg"},
        CutCase{"http://example.org/gallery/2024/summer/IMG_0042.jpg", 30,
                "http://example.../IMG_0042.jpg"},
        CutCase{"http://example.org/gallery/2024/summer/IMG_0042.jpg", 17, "h.../IMG_0042.jpg"},
        // A name with no room for any of the start keeps its end, with the extension.
        CutCase{"http://example.org/gallery/IMG_0042.jpg", 14, "...MG_0042.jpg"},
        CutCase{"http://example.org/gallery/a-very-long-file-name.jpg", 12, "...-name.jpg"},
        // No path: both ends of the host.
        CutCase{"http://a-very-long-host-name.example.org", 20, "http://a-...mple.org"},
        CutCase{"http://h/a/b.jpg", 3, "..."}, CutCase{"http://h/a/b.jpg", 2, ".."},
        CutCase{"http://h/a/b.jpg", 0, ""},
        // Characters, not bytes: a cut never splits one.
        CutCase{"http://h/\xc3\xa9t\xc3\xa9/\xc3\xa9l\xc3\xa8ve.jpg", 14,
                "h.../\xc3\xa9l\xc3\xa8ve.jpg"},
        CutCase{"http://h/\xc3\xa9t\xc3\xa9/\xc3\xa9l\xc3\xa8ve.jpg", 8, "...e.jpg"}));

struct LineCase {
    int width;
    const char* url;
    const char* progress;
    bool status;  // whether the status column stays
};

class SlotLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(SlotLineTest, FitsAndKeepsTheNumbers) {
    const LineCase& c = GetParam();
    SlotTexts texts;
    texts.url = c.url;
    texts.status = std::string(kStatusDownloading);
    texts.progress = c.progress;
    const std::string line = SlotLine(texts, c.width);
    std::string progress = c.progress;
    while (!progress.empty() && progress.back() == ' ')
        progress.pop_back();
    EXPECT_TRUE(line.ends_with((c.status ? "  downloading  " : "  ") + progress)) << line;
    EXPECT_EQ(line.find("downloading") != std::string::npos, c.status) << line;
    EXPECT_NE(line.find("/p3.jpg"), std::string::npos) << line;
    // A line leaves the cursor's column and room for an echoed "^C", so it never wraps.
    EXPECT_LE(Columns(line), static_cast<size_t>(c.width - kSpareColumns)) << line;
    EXPECT_EQ(RowsOf(line, c.width), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, SlotLineTest,
    testing::Values(LineCase{200, "http://127.0.0.1:8080/pics/p3.jpg", "3000 bytes of 7000 ", true},
                    LineCase{80, "http://127.0.0.1:8080/some/deep/folder/of/pictures/p3.jpg",
                             "3000 bytes of 7000 ", true},
                    LineCase{64, "http://127.0.0.1:8080/some/deep/folder/of/pictures/p3.jpg",
                             "123456789 bytes of 987654321 ", true},
                    LineCase{70, "http://127.0.0.1:8080/pics/p3.jpg", "", true},
                    LineCase{40, "http://127.0.0.1:8080/some/deep/folder/of/pictures/p3.jpg",
                             "12288 bytes of 60000 ", false},
                    LineCase{30, "http://127.0.0.1:8080/pics/p3.jpg", "1 bytes of 7000 ", false}));

// A slot that waits (for a busy server, for a place at its host) shows the whole wait, its
// URL cut to make room.
TEST(SlotLineTest, AWaitFitsWhole) {
    for (const std::string& status : {WaitingStatus(300), std::string(kStatusWaitingForHost)}) {
        SlotTexts texts;
        texts.url = "http://127.0.0.1:8080/some/deep/folder/of/pictures/p3.jpg";
        texts.status = status;
        texts.progress = "3000 bytes of 7000 ";
        for (const int width : {70, 80}) {
            const std::string line = SlotLine(texts, width);
            EXPECT_NE(line.find("  " + status + "  3000 bytes of 7000"), std::string::npos)
                << line;
            EXPECT_NE(line.find("/p3.jpg"), std::string::npos) << line;
            EXPECT_LE(Columns(line), static_cast<size_t>(width - kSpareColumns)) << line;
        }
    }
}

// Too narrow even for a short URL beside the numbers: the line is longer than the terminal
// (the block counts the rows it takes), and the numbers are still whole.
TEST(SlotLineTest, ANarrowTerminalStillShowsTheNumbers) {
    SlotTexts texts;
    texts.url = "http://127.0.0.1:8080/pics/p3.jpg";
    texts.status = std::string(kStatusDownloading);
    texts.progress = "123456789 bytes of 987654321 ";
    const std::string line = SlotLine(texts, 30);
    EXPECT_TRUE(line.ends_with("  123456789 bytes of 987654321")) << line;
    EXPECT_NE(line.find("/p3.jpg"), std::string::npos) << line;
    EXPECT_EQ(RowsOf(line, 30), static_cast<int>((Columns(line) + 29) / 30));
    EXPECT_GE(RowsOf(line, 30), 2);
}

struct RowsCase {
    const char* line;
    int width;
    int rows;
};

class RowsOfTest : public testing::TestWithParam<RowsCase> {};

TEST_P(RowsOfTest, CountsWrappedRows) {
    EXPECT_EQ(RowsOf(GetParam().line, GetParam().width), GetParam().rows);
}

// The block's lines share the widest progress column, so their URLs and statuses align.
TEST(SlotLineTest, LinesOfOneBlockAlign) {
    SlotTexts a{"http://h/a.jpg", "jpg", std::string(kStatusDownloading), "1 bytes of 9 "};
    SlotTexts b{"http://h/b.jpg", "jpg", std::string(kStatusDownloading),
                "123456 bytes of 9999999 "};
    const size_t widest = Columns("123456 bytes of 9999999");
    const std::string lineA = SlotLine(a, 80, widest);
    const std::string lineB = SlotLine(b, 80, widest);
    EXPECT_EQ(lineA.find("downloading"), lineB.find("downloading"));
    EXPECT_EQ(Columns(lineB), static_cast<size_t>(80 - kSpareColumns));
}

INSTANTIATE_TEST_SUITE_P(Cases, RowsOfTest,
                         testing::Values(RowsCase{"", 10, 1}, RowsCase{"abc", 10, 1},
                                         RowsCase{"0123456789", 10, 1},
                                         RowsCase{"0123456789a", 10, 2},
                                         RowsCase{"\xc3\xa9\xc3\xa9\xc3\xa9", 3, 1},
                                         RowsCase{"abcd", 0, 1}));

}  // namespace
