// The settings sheet's checks and mappings, shared by both front-ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "control/SheetState.h"
#include "store/ProjectStore.h"
#include "support/TempDataDir.h"
#include "support/TestStore.h"

namespace {

// Checks the rules that the settings sheet applies before a project is stored, and the conversion
// between the sheet's texts and ticks and a project record. Most tests fill a SheetState, call one
// check and compare the returned failure, which carries a message, a field and an index; an empty
// result means the input was accepted. Tables of cases cover numbers, start URLs, download
// directories, file types and size limits, while fixtures with a temporary data directory cover
// the checks that look at the database or the file system. The last tests run the whole sheet and
// show which failure is reported first when several fields are wrong.
struct NumberCase {
    const char* text;
    long long min;
    long long max;
    const char* expected;  // nullptr: accepted
};

class CheckNumberTest : public testing::TestWithParam<NumberCase> {};

// Two messages tell the failures apart. Text that is not made of digits, such as "2a", "-1" or
// nothing, gets the "positive integer" message even where 0 is allowed; a number outside the
// limits gets the range message. Blanks around the digits are accepted.
TEST_P(CheckNumberTest, RejectsWhatIsNotAWholeNumberInRange) {
    const NumberCase& c = GetParam();
    const std::optional<std::string> message = CheckNumber(c.text, c.min, c.max);
    if (c.expected == nullptr) {
        // The streamed part is evaluated only when the expectation fails, so the optional is
        // dereferenced only when it holds a message.
        EXPECT_FALSE(message) << *message;
    } else {
        EXPECT_EQ(message.value_or("(accepted)"), c.expected);
    }
}

// The limits themselves are allowed, as 0 in 0 to 20000 shows, and 201 and 20001 are each one too
// many. The 23-digit number fits no long long, yet it must be reported as out of range, not as
// malformed.
INSTANTIATE_TEST_SUITE_P(
    Numbers, CheckNumberTest,
    testing::Values(NumberCase{"20", 1, 200, nullptr}, NumberCase{" 7 ", 1, 200, nullptr},
                    NumberCase{"0", 1, 200, "Please enter an integer between 1 and 200."},
                    NumberCase{"201", 1, 200, "Please enter an integer between 1 and 200."},
                    NumberCase{"20001", 0, 20000, "Please enter an integer between 0 and 20000."},
                    NumberCase{"99999999999999999999999", 0, 20000,
                               "Please enter an integer between 0 and 20000."},
                    NumberCase{"", 1, 200, "Please enter a positive integer."},
                    NumberCase{"-1", 0, 20000, "Please enter a positive integer."},
                    NumberCase{"2a", 1, 200, "Please enter a positive integer."},
                    NumberCase{"0", 0, 20000, nullptr}));

class GeneralPageTest : public testing::Test {
  protected:
    // The project "Pics" exists before each test, so its title is already taken in new mode.
    void SetUp() override {
        m_dir.CreateTestProject("Pics", "http://127.0.0.1/", m_dir.file("files"));
        m_state =
            InitialSheetState(ReadMasterRowByID(TestDb(), kDefaultsRowID), false, m_dir.path());
        m_state.startUrl = "http://127.0.0.1/";
    }
    // Gives "" for an accepted title. The title stays in m_state after the call, but each call
    // sets it anew, so the calls in one test do not affect each other.
    std::string MessageFor(const std::string& title, bool editMode = false) {
        m_state.title = title;
        const auto failure = CheckGeneralPage(m_dir.workspace(), m_state, editMode);
        return failure ? failure->message : "";
    }
    TempDataDir m_dir;
    SheetState m_state;
};

// The title becomes part of SQLite table names, which ignore case and may not begin with
// "sqlite_"; this is why the clash and the prefix are matched in any case. Quotes are allowed, and
// the length limit is 100: 100 letters pass and 101 do not.
TEST_F(GeneralPageTest, TitleRulesInNewMode) {
    EXPECT_EQ(MessageFor("Pics"), "This project already exists!");
    EXPECT_EQ(MessageFor("pICS"), "This project already exists!");  // tables ignore case
    EXPECT_EQ(MessageFor("quorvane"), "Project title should not be \"quorvane\"!");
    EXPECT_EQ(MessageFor("QUORVANE"), "Project title should not be \"quorvane\"!");
    EXPECT_EQ(MessageFor(""), "Project title should not be empty!");
    EXPECT_EQ(MessageFor("SQLite_stats"), "Project title should not begin with \"sqlite_\"!");
    EXPECT_EQ(MessageFor(std::string(101, 'a')), "Please enter no more than 100 characters.");
    EXPECT_EQ(MessageFor("it's a \"new\" one"), "");
    EXPECT_EQ(MessageFor(std::string(100, 'a')), "");
}

// The same title is refused in new mode. When a project is edited its own row is already there, so
// looking the title up would reject each unchanged title.
TEST_F(GeneralPageTest, EditModeSkipsTheTitleLookUp) {
    EXPECT_EQ(MessageFor("Pics", true), "");
}

// Several fields are wrong at once, so the one reported shows the order. With title and directory
// both empty the directory comes first; once the start URL is too long as well, it comes before
// both.
TEST_F(GeneralPageTest, ChecksRunInTheirOrder) {
    m_state.title = "";
    m_state.downloadDirectory = "";
    auto failure = CheckGeneralPage(m_dir.workspace(), m_state, false);
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, (SheetFailure{"Empty path is invalid!", SheetField::DestinationPath, 0}));
    // The prefix has 7 characters, and 7 + 248 = 255 is one over the limit of 254.
    m_state.startUrl = "http://" + std::string(248, 'x');  // 255 characters
    failure = CheckGeneralPage(m_dir.workspace(), m_state, false);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->field, SheetField::StartUrl);
    EXPECT_EQ(failure->message, "Please enter no more than 254 characters.");
}

// Each failure must name its field so that a front-end can lead the user to it. For the
// extensions, which share one field value, the index tells the rows apart.
TEST(SheetPagesTest, NumberFailuresNameTheirField) {
    SheetState state;
    state.title = "t";
    state.downloadDirectory = "/tmp/x";
    state.maxDownloads = "201";
    auto failure = CheckOptionPage(state);
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, (SheetFailure{"Please enter an integer between 1 and 200.",
                                      SheetField::SimulDownload, 0}));
    state.maxDownloads = "5";
    state.minTicked = true;
    state.minKb = "x";
    failure = CheckFileTypePage(state);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->field, SheetField::MinKb);
    state.minTicked = false;  // an unticked box is not read
    EXPECT_FALSE(CheckFileTypePage(state));
    // Eleven letters, one over the limit; the row number 3 must come back as the failure's index.
    state.extension[3] = "abcdefghijk";
    failure = CheckFileTypePage(state);
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure,
              (SheetFailure{"Please enter no more than 10 characters.", SheetField::Extension, 3}));
}

struct AcceptanceCase {
    bool pictures;
    bool otherTypes;
    std::array<bool, 5> ticked;
    std::array<const char*, 5> extensions;
    const char* expected;
};

class AcceptanceTest : public testing::TestWithParam<AcceptanceCase> {};

// Pictures alone are enough. Otherwise the other types must be switched on, at least one row
// ticked and an extension given; ticks do not count while otherTypes is off.
TEST_P(AcceptanceTest, FileTypeRules) {
    const AcceptanceCase& c = GetParam();
    SheetState state;
    state.pictures = c.pictures;
    state.otherTypes = c.otherTypes;
    state.typeTicked = c.ticked;
    for (int i = 0; i < 5; ++i)
        state.extension[i] = c.extensions[i];
    // An accepted state gives no message, which is compared as "", the value the accepted cases
    // expect.
    EXPECT_EQ(AcceptanceCheck(state).value_or(""), c.expected);
}

constexpr std::array<bool, 5> kNone{};
constexpr std::array<bool, 5> kFirst{true, false, false, false, false};
constexpr std::array<const char*, 5> kEmpty{"", "", "", "", ""};
// The extension stands in row 1 while kFirst ticks row 0. The last case pairs the two and expects
// acceptance, so this check does not ask for the tick and the extension to be in the same row.
constexpr std::array<const char*, 5> kZipSecond{"", "zip", "", "", ""};

INSTANTIATE_TEST_SUITE_P(Rules, AcceptanceTest,
                         testing::Values(AcceptanceCase{true, false, kNone, kEmpty, ""},
                                         AcceptanceCase{false, true, kNone, kZipSecond,
                                                        "At least one file type choiced!"},
                                         AcceptanceCase{false, false, kFirst, kZipSecond,
                                                        "At least one file type choiced!"},
                                         AcceptanceCase{false, true, kFirst, kEmpty,
                                                        "Extension should not be empty!"},
                                         AcceptanceCase{false, true, kFirst, kZipSecond, ""}));

// A row is stored as enabled only if it has both its tick and an extension. Row 0 is ticked but
// empty, row 1 has "zip" but no tick, and row 2 has both, so only index 2 becomes 1.
TEST(ValuesToStoreTest, TypeRowsNeedTheirBoxAndAnExtension) {
    SheetState state;
    state.otherTypes = true;
    state.typeTicked = {true, false, true, false, false};
    state.extension = {"", "zip", "pdf", "", ""};
    state.filterText = {"a", "b", "", "", ""};
    state.pictureFilter = false;
    state.pictureFilterText = "kept only when ticked";
    state.maxTicked = false;
    state.maxKb = "500";
    state.minTicked = true;
    state.minKb = "16";
    const ProjectRecord record = ValuesToStore(state);
    // Collecting the flags lets one comparison cover them all, and a failure prints the whole
    // array.
    std::array<int, 6> enabled{};
    for (std::size_t k = 0; k < enabled.size(); ++k)
        enabled[k] = record.fileTypes[k].enabled;
    EXPECT_EQ(enabled, (std::array<int, 6>{0, 0, 1, 0, 0, 0}));
    // The texts of an unticked row are kept, so they are still there when the project is edited
    // again.
    EXPECT_EQ(record.fileTypes[1].extension, "zip");
    EXPECT_EQ(record.fileTypes[1].filterText, "b");
    // Unlike the type rows, the picture filter and the size limits lose their value with their
    // tick: the text is stored empty and the maximum of 500 as 0.
    EXPECT_EQ(record.pictureFilterText, "");
    EXPECT_EQ(record.maximumKb, 0);
    EXPECT_EQ(record.minimumKb, 16);
    EXPECT_EQ(record.linktail, 1);
}

// Fixes what a user sees on first opening the sheet for a new project. The download directory is
// built from the data directory passed in, and the numbers are held as text, as the number checks
// expect them.
TEST(InitialSheetStateTest, NewModeOnAFreshDatabase) {
    TempDataDir dir;
    const SheetState state =
        InitialSheetState(ReadMasterRowByID(TestDb(), kDefaultsRowID), false, dir.path());
    EXPECT_EQ(state.startUrl, "http://");
    EXPECT_EQ(state.downloadDirectory, dir.path() + "/files");
    EXPECT_EQ(state.title, "");
    EXPECT_TRUE(state.pictures);
    EXPECT_FALSE(state.pictureFilter);  // ticked only with a text to filter by
    EXPECT_EQ(state.pictureFilterText, "");
    EXPECT_TRUE(state.minTicked);
    EXPECT_EQ(state.minKb, "16");
    EXPECT_FALSE(state.maxTicked);
    EXPECT_FALSE(state.otherTypes);
    EXPECT_EQ(state.maxDownloads, "20");
    EXPECT_EQ(state.depth, "2");
    EXPECT_EQ(state.linkScope, SCAN_SITE);
    EXPECT_EQ(state.existingFiles, OVERWRITE);
    EXPECT_TRUE(state.restoreDirs);
    EXPECT_TRUE(state.retryFailed);
    EXPECT_FALSE(state.makeDefault);
}

// Turns a record into a sheet state and back and compares the whole record, so a field dropped or
// altered on either way fails the test. The state must take the download directory from the
// record: had "/ignored" been used, "/d" would not come back.
TEST(InitialSheetStateTest, EditModeRoundTripsTheStoredValues) {
    ProjectRecord record;
    record.title = "t";
    record.startUrl = "http://h/";
    record.downloadDirectory = "/d";
    record.pictureFilter = 0;
    record.fileTypes[1] = {.enabled = 1, .extension = "zip", .filterText = ""};
    record.fileTypes[4] = {.enabled = 1, .extension = "pdf", .filterText = ""};
    record.maximumKb = 900;
    record.maxDownloads = 3;
    record.depth = 7;
    record.linkScope = SCAN_SUBFOLDER;
    record.username = "u";
    record.password = "p";
    const SheetState state = InitialSheetState(record, true, "/ignored");
    // These ticks are not set in the record directly: otherTypes follows from the enabled rows 1
    // and 4, and maxTicked from the maximum of 900.
    EXPECT_TRUE(state.otherTypes);
    EXPECT_TRUE(state.maxTicked);
    EXPECT_EQ(ValuesToStore(state), record);
}

}  // namespace

namespace {

// "@" stands for a directory of the test's own, holding the file "page.html".
struct StartUrlCase {
    const char* url;
    const char* expected;  // "": accepted
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StartUrlCase. Without it a failing case would be printed as raw bytes instead of its URL.
void PrintTo(const StartUrlCase& c, std::ostream* out) {
    *out << '"' << c.url << '"';
}

constexpr const char* kBadUrl =
    "Start URL should begin with http://, https:// or ftp://, or name an existing local file!";

class StartUrlTest : public testing::TestWithParam<StartUrlCase> {
  protected:
    TempDataDir m_dir;
};

TEST_P(StartUrlTest, OnlyWhatTheCrawlCanLoadPasses) {
    // The temporary stream is closed at the end of the statement, so the page is on disk before
    // the check looks for it.
    std::ofstream(m_dir.file("page.html")) << "<html></html>";
    std::string url = GetParam().url;
    // The directory's path differs from run to run, so it can be put in only here. Just the first
    // "@" is replaced.
    if (const auto at = url.find('@'); at != std::string::npos)
        url.replace(at, 1, m_dir.path());
    const std::optional<SheetFailure> failure = CheckStartUrl(url);
    // Looks at the first character, because comparing a const char pointer with "" would compare
    // addresses, not texts.
    if (*GetParam().expected == '\0') {
        EXPECT_FALSE(failure) << failure->message;
    } else {
        ASSERT_TRUE(failure);
        EXPECT_EQ(*failure, (SheetFailure{GetParam().expected, SheetField::StartUrl, 0}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Urls, StartUrlTest,
    testing::Values(StartUrlCase{"http://127.0.0.1:8732/index.html", ""},
                    StartUrlCase{"https://example.org", ""}, StartUrlCase{"FTP://h/pub/", ""},
                    StartUrlCase{"@/page.html", ""}, StartUrlCase{"file://@/page.html", ""},
                    StartUrlCase{"", "Start URL should not be empty!"},
                    StartUrlCase{"   ", "Start URL should not be empty!"},
                    StartUrlCase{"127.0.0.1:8732/index.html", kBadUrl},
                    StartUrlCase{"localhost:8732/index.html", kBadUrl},
                    StartUrlCase{"www.example.org/", kBadUrl}, StartUrlCase{"http://", kBadUrl},
                    StartUrlCase{"mailto:someone@example.org", kBadUrl},
                    StartUrlCase{"@/missing.html", kBadUrl},
                    StartUrlCase{"file://@/missing.html", kBadUrl}, StartUrlCase{"@", kBadUrl}));

struct DirectoryCase {
    const char* path;    // under the test's directory, which holds the file "plain"
    const char* reason;  // "": usable
};

class DownloadDirectoryTest : public testing::TestWithParam<DirectoryCase> {
  protected:
    TempDataDir m_dir;
};

// A directory that does not exist yet is accepted, at any depth shown here, as long as no regular
// file stands in its path. "plain/sub" fails because its parent is a file.
TEST_P(DownloadDirectoryTest, TheDownloadsMustBeAbleToGoThere) {
    std::ofstream(m_dir.file("plain")) << "x";
    const std::string path = m_dir.file(GetParam().path);
    const std::optional<SheetFailure> failure = CheckDownloadDirectory(path);
    if (*GetParam().reason == '\0') {
        EXPECT_FALSE(failure) << failure->message;
    } else {
        ASSERT_TRUE(failure);
        EXPECT_EQ(*failure, (SheetFailure{"The download directory \"" + path +
                                              "\" cannot be used: " + GetParam().reason + ".",
                                          SheetField::DestinationPath, 0}));
    }
    // "new" is also the first part of "new/deeper/still", so this one look covers both cases with
    // missing directories.
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("new")));  // the check creates nothing
}

INSTANTIATE_TEST_SUITE_P(Directories, DownloadDirectoryTest,
                         testing::Values(DirectoryCase{".", ""}, DirectoryCase{"new", ""},
                                         DirectoryCase{"new/deeper/still", ""},
                                         DirectoryCase{"plain", "Not a directory"},
                                         DirectoryCase{"plain/sub", "Not a directory"}));

struct SizeCase {
    bool minTicked;
    const char* minKb;
    bool maxTicked;
    const char* maxKb;
    bool rejected;
};

class SizeRangeTest : public testing::TestWithParam<SizeCase> {};

// The limits are compared only when both boxes are ticked, and equal limits pass. The failure is
// put on the minimum, not on the maximum.
TEST_P(SizeRangeTest, TheMinimumMayNotPassAMaximum) {
    SheetState state;
    state.minTicked = GetParam().minTicked;
    state.minKb = GetParam().minKb;
    state.maxTicked = GetParam().maxTicked;
    state.maxKb = GetParam().maxKb;
    const std::optional<SheetFailure> failure = CheckFileTypePage(state);
    if (GetParam().rejected) {
        ASSERT_TRUE(failure);
        EXPECT_EQ(*failure, (SheetFailure{"Minimum size should not be larger than maximum size!",
                                          SheetField::MinKb, 0}));
    } else {
        EXPECT_FALSE(failure) << failure->message;
    }
}

// The second case needs a comparison as numbers: as texts, " 51" sorts before "50 " because of its
// leading blank, and the pair would pass.
INSTANTIATE_TEST_SUITE_P(Sizes, SizeRangeTest,
                         testing::Values(SizeCase{true, "100", true, "50", true},
                                         SizeCase{true, " 51", true, "50 ", true},
                                         SizeCase{true, "50", true, "50", false},
                                         SizeCase{true, "100", true, "0", false},  // no maximum
                                         SizeCase{true, "100", false, "50", false},
                                         SizeCase{false, "100", true, "50", false}));

// Adds the place to the message of the acceptance check. Rows 2 and 3 are both ticked without an
// extension, and the first of them is the one reported.
TEST(AcceptanceFailureTest, PointsAtTheControlToCorrect) {
    SheetState state;
    state.pictures = false;
    EXPECT_EQ(AcceptanceFailure(state),
              (SheetFailure{"At least one file type choiced!", SheetField::FileTypes, 0}));
    state.otherTypes = true;
    state.typeTicked = {false, false, true, true, false};
    EXPECT_EQ(AcceptanceFailure(state),
              (SheetFailure{"Extension should not be empty!", SheetField::Extension, 2}));
}

// Starts from a state that passes all checks, so each test has only to break the fields it is
// about.
class SheetOnOkTest : public testing::Test {
  protected:
    void SetUp() override {
        m_state =
            InitialSheetState(ReadMasterRowByID(TestDb(), kDefaultsRowID), false, m_dir.path());
        m_state.startUrl = "http://127.0.0.1:1/";
        m_state.title = "t";
    }
    // Judges m_state as it is at the moment of the call, so a test can change a field and check
    // again.
    std::optional<SheetFailure> Check(bool editMode = false) {
        return CheckSheetOnOk(m_dir.workspace(), m_state, editMode);
    }
    TempDataDir m_dir;
    SheetState m_state;
};

// Four fields are broken at once. Each round expects the first one still wrong and then repairs
// it, which uncovers the next: start URL, directory, title, file types.
TEST_F(SheetOnOkTest, FieldsAreCheckedInTheirOrderOnTheSheet) {
    EXPECT_FALSE(Check());
    std::ofstream(m_dir.file("plain")) << "x";
    m_state.pictures = false;
    m_state.title = "";
    // A regular file cannot serve as the download directory, so this path is refused.
    m_state.downloadDirectory = m_dir.file("plain");
    m_state.startUrl = "127.0.0.1:1/";
    const SheetField expected[] = {SheetField::StartUrl, SheetField::DestinationPath,
                                   SheetField::Title, SheetField::FileTypes};
    for (const SheetField field : expected) {
        const std::optional<SheetFailure> failure = Check();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->field, field) << failure->message;
        // Set in each round, though only the first needs it; the later rounds find the URL already
        // valid.
        m_state.startUrl = "http://127.0.0.1:1/";
        if (field == SheetField::DestinationPath)
            m_state.downloadDirectory = m_dir.file("files");
        if (field == SheetField::Title)
            m_state.title = "t";
    }
}

// A start URL that the edit shows read-only (the project has run) is the crawl's: it is not
// judged again, so its other settings can still change.
TEST_F(SheetOnOkTest, AReadOnlyStartUrlIsNotChecked) {
    m_state.startUrl = "127.0.0.1:1/";
    m_state.startUrlReadOnly = true;
    EXPECT_FALSE(Check(true));
    // Still in edit mode and with the same URL, so it is the read-only flag, not the mode, that
    // spares the URL from the check.
    m_state.startUrlReadOnly = false;
    ASSERT_TRUE(Check(true));
    EXPECT_EQ(Check(true)->field, SheetField::StartUrl);
}

}  // namespace
