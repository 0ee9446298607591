// The settings sheet's checks and mappings, shared by both front-ends.
#include <gtest/gtest.h>

#include "control/SheetState.h"
#include "store/ProjectStore.h"
#include "support/TempDataDir.h"
#include "support/TestStore.h"

namespace {

struct NumberCase {
    const char* text;
    long long min;
    long long max;
    const char* expected;  // nullptr: accepted
};

class CheckNumberTest : public testing::TestWithParam<NumberCase> {};

TEST_P(CheckNumberTest, RejectsWhatIsNotAWholeNumberInRange) {
    const NumberCase& c = GetParam();
    const std::optional<std::string> message = CheckNumber(c.text, c.min, c.max);
    if (c.expected == nullptr) {
        EXPECT_FALSE(message) << *message;
    } else {
        EXPECT_EQ(message.value_or("(accepted)"), c.expected);
    }
}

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
    void SetUp() override {
        m_dir.CreateTestProject("Pics", "http://127.0.0.1/", m_dir.file("files"));
        m_state =
            InitialSheetState(ReadMasterRowByID(TestDb(), kDefaultsRowID), false, m_dir.path());
        m_state.startUrl = "http://127.0.0.1/";
    }
    std::string MessageFor(const std::string& title, bool editMode = false) {
        m_state.title = title;
        const auto failure = CheckGeneralPage(m_dir.workspace(), m_state, editMode);
        return failure ? failure->message : "";
    }
    TempDataDir m_dir;
    SheetState m_state;
};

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

TEST_F(GeneralPageTest, EditModeSkipsTheTitleLookUp) {
    EXPECT_EQ(MessageFor("Pics", true), "");
}

TEST_F(GeneralPageTest, ChecksRunInTheirOrder) {
    m_state.title = "";
    m_state.downloadDirectory = "";
    auto failure = CheckGeneralPage(m_dir.workspace(), m_state, false);
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, (SheetFailure{"Empty path is invalid!", SheetField::DestinationPath, 0}));
    m_state.startUrl = "http://" + std::string(248, 'x');  // 255 characters
    failure = CheckGeneralPage(m_dir.workspace(), m_state, false);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->field, SheetField::StartUrl);
    EXPECT_EQ(failure->message, "Please enter no more than 254 characters.");
}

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

TEST_P(AcceptanceTest, FileTypeRules) {
    const AcceptanceCase& c = GetParam();
    SheetState state;
    state.pictures = c.pictures;
    state.otherTypes = c.otherTypes;
    state.typeTicked = c.ticked;
    for (int i = 0; i < 5; ++i)
        state.extension[i] = c.extensions[i];
    EXPECT_EQ(AcceptanceCheck(state).value_or(""), c.expected);
}

constexpr std::array<bool, 5> kNone{};
constexpr std::array<bool, 5> kFirst{true, false, false, false, false};
constexpr std::array<const char*, 5> kEmpty{"", "", "", "", ""};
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
    std::array<int, 6> enabled{};
    for (std::size_t k = 0; k < enabled.size(); ++k)
        enabled[k] = record.fileTypes[k].enabled;
    EXPECT_EQ(enabled, (std::array<int, 6>{0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(record.fileTypes[1].extension, "zip");
    EXPECT_EQ(record.fileTypes[1].filterText, "b");
    EXPECT_EQ(record.pictureFilterText, "");
    EXPECT_EQ(record.maximumKb, 0);
    EXPECT_EQ(record.minimumKb, 16);
    EXPECT_EQ(record.linktail, 1);
}

TEST(InitialSheetStateTest, NewModeOnAFreshDatabase) {
    TempDataDir dir;
    const SheetState state =
        InitialSheetState(ReadMasterRowByID(TestDb(), kDefaultsRowID), false, dir.path());
    EXPECT_EQ(state.startUrl, "http://");
    EXPECT_EQ(state.downloadDirectory, dir.path() + "/files");
    EXPECT_EQ(state.title, "");
    EXPECT_TRUE(state.pictures);
    EXPECT_TRUE(state.pictureFilter);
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
    EXPECT_TRUE(state.otherTypes);
    EXPECT_TRUE(state.maxTicked);
    EXPECT_EQ(ValuesToStore(state), record);
}

}  // namespace
