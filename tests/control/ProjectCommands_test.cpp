// New, Open, Delete and the managing dialog's steps, without running anything: the tables,
// the master rows, the current record, the captions and the messages.
#include <gtest/gtest.h>

#include <QLockFile>

#include <filesystem>
#include <fstream>

#include "RecordingFrontEnd.h"
#include "control/ProjectCommands.h"
#include "control/ProjectDeletion.h"
#include "control/RunControl.h"
#include "control/RunLock.h"
#include "control/Workspace.h"
#include "platform/Database.h"
#include "store/ProjectStore.h"
#include "store/ProjectTables.h"
#include "support/TempDataDir.h"
#include "support/TestStore.h"

namespace {

class ProjectCommandsTest : public testing::Test {
  protected:
    // Starts from the sheet that New would show, so the options are the stored defaults; a test
    // then changes just the fields it is about.
    SheetState Sheet(const std::string& title) {
        SheetState sheet = BeginNewProject(m_workspace);
        sheet.title = title;
        sheet.startUrl = "http://127.0.0.1:9/" + title + "/";
        sheet.downloadDirectory = m_dir.file("dl/" + title);
        return sheet;
    }
    // Gives -1 for a title without a master row, which no stored project has as its ID.
    static int IdOf(const std::string& title) {
        Statement select(TestDb(), "SELECT ID FROM quorvane WHERE title = ?");
        select.Bind(1, title);
        return select.Step() ? static_cast<int>(select.ColumnInt(0)) : -1;
    }
    static bool TableExists(const std::string& name) {
        Statement select(TestDb(), "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?");
        select.Bind(1, name);
        return select.Step();
    }

    // The order of these members matters: the workspace belongs to m_dir and the front end is
    // built on it, so m_dir has to be constructed first and destroyed last.
    TempDataDir m_dir;
    Workspace& m_workspace = m_dir.workspace();
    RecordingFrontEnd m_frontEnd{m_workspace};
};

TEST_F(ProjectCommandsTest, NewWhileAnotherRunsOnlyStoresIt) {
    m_dir.CreateTestProject("running", "http://127.0.0.1:9/", m_dir.file("r"));
    m_workspace.status().state = RUN_RUNNING;  // as if it ran: New must leave it alone
    const ProjectRecord before = m_workspace.currentProject;
    EXPECT_EQ(CreateProject(m_workspace, Sheet("second")), NewOutcome::Stored);
    // The whole record is compared, so a new project that took over even one field of the running
    // one would show here.
    EXPECT_EQ(m_workspace.currentProject, before);
    EXPECT_TRUE(m_frontEnd.Captions().empty());
    EXPECT_EQ(m_workspace.status().state, RUN_RUNNING);
    EXPECT_TRUE(TableExists("secondL"));
    EXPECT_TRUE(TableExists("secondF"));
    EXPECT_TRUE(TableExists("secondR"));
    // A new file table is not empty: it holds one row from the start, which the tests that count
    // files have to allow for.
    EXPECT_EQ(CountRows(TestDb(), SelectAllOrdered(FileTableName("second"))), 1);
    EXPECT_TRUE(std::filesystem::is_directory(m_dir.file("dl/second")));
}

TEST_F(ProjectCommandsTest, NewIdFollowsTheHighestIdAfterDeletions) {
    for (const char* title : {"a", "b", "c"}) {
        ASSERT_EQ(CreateProject(m_workspace, Sheet(title), false), NewOutcome::Stored);
    }
    // Without projects the master table holds three rows and the first project gets ID 3, so a, b
    // and c take 3, 4 and 5.
    ASSERT_EQ(IdOf("c"), 5);
    // Deleting a leaves a gap at 3 below b; the new project must not fill it, since the next ID is
    // the highest one plus 1.
    EXPECT_EQ(DeleteListedProject(m_workspace, "a"), ChangeOutcome::Done);
    EXPECT_EQ(DeleteListedProject(m_workspace, "c"), ChangeOutcome::Done);
    ASSERT_EQ(CreateProject(m_workspace, Sheet("d"), false), NewOutcome::Stored);
    EXPECT_EQ(IdOf("d"), 5);  // b (4) is now the highest
    EXPECT_EQ(SortedProjectTitles(m_workspace), (std::vector<std::string>{"b", "d"}));
}

TEST_F(ProjectCommandsTest, RejectedSheetsCreateNothing) {
    SheetState sheet = Sheet("nothing");
    // With pictures off and no other type ticked, the sheet asks for no files at all.
    sheet.pictures = false;
    EXPECT_EQ(CreateProject(m_workspace, sheet), NewOutcome::Rejected);
    // The temporary stream closes at the end of the statement, so a plain file stands where the
    // download directory's parent should be and the directory cannot be made.
    std::ofstream(m_dir.file("plainfile")) << "x";
    sheet = Sheet("baddir");
    sheet.downloadDirectory = m_dir.file("plainfile/sub");
    EXPECT_EQ(CreateProject(m_workspace, sheet), NewOutcome::Rejected);
    // Three is the count without any project, so neither sheet left a master row behind.
    EXPECT_EQ(MasterRowCount(TestDb()), 3);
    const std::vector<ShownMessage> expected = {
        {"At least one file type choiced!", "1st Fennwick", MessageIcon::Warning},
        {"Not a directory", "Error", MessageIcon::Warning}};
    EXPECT_EQ(m_frontEnd.Messages(), expected);
}

TEST_F(ProjectCommandsTest, MakeDefaultChangesOnlyTheSixOptions) {
    SheetState sheet = Sheet("x");
    sheet.depth = "9";
    sheet.maxDownloads = "3";
    sheet.linkScope = SCAN_ALL;
    sheet.existingFiles = RESUME;
    sheet.restoreDirs = false;
    sheet.retryFailed = false;
    // Changed along with the six options to show the difference: makeDefault stores those, while
    // this value is kept for project x alone.
    sheet.minKb = "1";
    sheet.makeDefault = true;
    ASSERT_EQ(CreateProject(m_workspace, sheet, false), NewOutcome::Stored);
    // The defaults are read back the way a user would meet them, through the next New sheet.
    const SheetState next = BeginNewProject(m_workspace);
    EXPECT_EQ(next.depth, "9");
    EXPECT_EQ(next.maxDownloads, "3");
    EXPECT_EQ(next.linkScope, SCAN_ALL);
    EXPECT_EQ(next.existingFiles, RESUME);
    EXPECT_FALSE(next.restoreDirs);
    EXPECT_FALSE(next.retryFailed);
    EXPECT_EQ(next.minKb, "16");  // sizes never become defaults
}

TEST_F(ProjectCommandsTest, OpenCountsAndDeleteDropsWhatExists) {
    ASSERT_EQ(CreateProject(m_workspace, Sheet("p"), false), NewOutcome::Stored);
    TestDb().Exec("INSERT INTO \"pF\"(FileURL, Status, ID) VALUES('http://h/a.jpg', 'D', 1)");
    // Titles match in any letter case; the caption shows the stored spelling, p, and not the one
    // asked for.
    ASSERT_TRUE(OpenProject(m_workspace, "P"));
    EXPECT_EQ(m_frontEnd.LastCaption(), "Project p is waiting");
    EXPECT_EQ(m_workspace.status().state, RUN_WAITING);
    // The queued file and the start link, which no run has walked yet, make 2.
    EXPECT_EQ(m_workspace.status().queued, 2);
    EXPECT_EQ(m_workspace.status().downloaded, 0);

    DropLinkTable(TestDb(), "p");  // a table already gone must not keep the rest
    DeleteCurrentProject(m_workspace);
    EXPECT_EQ(m_frontEnd.LastCaption(), "No project");
    EXPECT_EQ(m_workspace.status().state, RUN_NONE);
    // The status bar's counters count nothing once their project is gone.
    EXPECT_EQ(m_workspace.status().queued, 0);
    EXPECT_EQ(m_workspace.status().downloaded, 0);
    EXPECT_FALSE(TableExists("pF"));
    EXPECT_FALSE(TableExists("pR"));
    EXPECT_EQ(MasterRowCount(TestDb()), 3);
    // Each wait cursor that was set has been taken back, even though one of the tables was missing
    // during the deletion.
    EXPECT_EQ(m_frontEnd.WaitCursorDepth(), 0);
    EXPECT_FALSE(OpenProject(m_workspace, "p"));
}

TEST_F(ProjectCommandsTest, EditedSettingsKeepIdAndRefreshTheCurrentRecord) {
    ASSERT_EQ(CreateProject(m_workspace, Sheet("e"), false), NewOutcome::Stored);
    ASSERT_TRUE(OpenProject(m_workspace, "e"));
    EditSettingsScope editing(m_workspace.editSettings);
    std::optional<SheetState> sheet = BeginEditSettings(m_workspace, "e");
    ASSERT_TRUE(sheet);
    sheet->depth = "44";
    sheet->otherTypes = true;
    sheet->typeTicked[0] = true;
    sheet->extension[0] = "zip";
    ASSERT_EQ(StoreEditedSettings(m_workspace, *sheet), ChangeOutcome::Done);
    // The settings are written into the project's existing row. A new row would take the next ID,
    // 4.
    EXPECT_EQ(IdOf("e"), 3);
    // The project is open, so its record in memory must follow the stored row at once, without
    // another OpenProject.
    EXPECT_EQ(m_workspace.currentProject.depth, 44);
    EXPECT_EQ(m_workspace.currentProject.fileTypes[0].enabled, 1);
    // The first extra type is still ticked, so the complaint is about its empty extension and not
    // about a missing file type, although pictures are off.
    sheet->pictures = false;
    sheet->extension[0] = "";
    EXPECT_EQ(StoreEditedSettings(m_workspace, *sheet), ChangeOutcome::Rejected);
    EXPECT_EQ(m_frontEnd.Messages().back().text, "Extension should not be empty!");
    // Row 3 is project e. The rejected sheet changed nothing in it, so the extension from the
    // first store is still there.
    EXPECT_EQ(ReadMasterRowByID(TestDb(), 3).fileTypes[0].extension, "zip");
}

struct CompactedCase {
    // Sizes in bytes, the one before compacting first.
    CompactedSizes sizes;
    const char* message;
};

// Each amount picks its own unit, with one decimal from KB up. In the third case 2000 - 1500 = 500
// stays in bytes, while 2000 / 1024 = 1.95 and 1500 / 1024 = 1.46 are shown as 2.0 KB and 1.5 KB.
// Equal sizes get a sentence of their own instead of "0 bytes freed".
TEST(CompactedMessage, SaysHowMuchSpaceWasFreed) {
    for (const CompactedCase& c : {
             CompactedCase{{3 * 1024 * 1024 + 512 * 1024, 1024 * 1024},
                           "Compact Data is done: 2.5 MB freed (the database went from 3.5 MB to "
                           "1.0 MB)."},
             CompactedCase{{40960, 20480},
                           "Compact Data is done: 20.0 KB freed (the database went from 40.0 KB "
                           "to 20.0 KB)."},
             CompactedCase{{2000, 1500},
                           "Compact Data is done: 500 bytes freed (the database went from 2.0 KB "
                           "to 1.5 KB)."},
             CompactedCase{{8192, 8192},
                           "Compact Data is done: no space was freed (the database takes 8.0 "
                           "KB)."},
         })
        EXPECT_EQ(CompactedMessage(c.sizes), c.message);
}

TEST_F(ProjectCommandsTest, CompactDataSaysThatItRan) {
    m_dir.CreateTestProject("big", "http://h/", m_dir.file("dl"));
    // 500 URLs of more than 200 characters take over 100,000 bytes, enough to fill many database
    // pages; a few short rows might free no whole page, and the size would stay the same.
    for (int id = 1; id <= 500; ++id) {
        Statement insert(TestDb(), "INSERT INTO \"bigF\"(FileURL, Status, ID) VALUES(?, 'O', ?)");
        insert.Bind(1, "http://h/" + std::string(200, 'x') + std::to_string(id)).Bind(2, id);
        insert.Run();
    }
    // Unless auto-vacuum is on, SQLite keeps the pages of deleted rows in the file as free pages,
    // so the file shrinks when it is compacted and not here.
    TestDb().Exec("DELETE FROM \"bigF\" WHERE ID > 0");
    const std::optional<CompactedSizes> sizes = CompactData(m_workspace);
    ASSERT_TRUE(sizes);
    EXPECT_LT(sizes->after, sizes->before);
    ASSERT_EQ(m_frontEnd.Messages().size(), 1U);
    // The message is built from the same sizes that are returned, so the text and the result
    // cannot disagree.
    EXPECT_EQ(m_frontEnd.Messages().back().text, CompactedMessage(*sizes));
    EXPECT_EQ(m_frontEnd.Messages().back().icon, MessageIcon::Information);
}

TEST_F(ProjectCommandsTest, ListedCurrentProjectDeletedLeavesNoProject) {
    ASSERT_EQ(CreateProject(m_workspace, Sheet("cur"), false), NewOutcome::Stored);
    TestDb().Exec(
        "INSERT INTO \"curF\"(FileURL, Status, ID) VALUES('http://h/a.jpg', 'O', 1),"
        "('http://h/b.jpg', 'D', 2)");
    ASSERT_TRUE(OpenProject(m_workspace, "cur"));
    // The counter has to be above zero here, or finding it at zero after the deletion would prove
    // nothing.
    ASSERT_EQ(m_workspace.status().downloaded, 1);
    // The title comes in another letter case than the open project's. It must still be recognised
    // as the current one, or the caption and the counters would go on describing a project whose
    // tables are gone.
    EXPECT_EQ(DeleteListedProject(m_workspace, "CUR"), ChangeOutcome::Done);
    EXPECT_EQ(m_workspace.status().state, RUN_NONE);
    EXPECT_EQ(m_frontEnd.LastCaption(), "No project");
    EXPECT_EQ(m_workspace.status().queued, 0);
    EXPECT_EQ(m_workspace.status().downloaded, 0);
    EXPECT_FALSE(TableExists("curR"));
}

}  // namespace

namespace {

// The master table's name, in any letter case, is no project: no command finds it, and the
// template rows it names stay as they are.
class MasterTitleTest : public ProjectCommandsTest,
                        public testing::WithParamInterface<const char*> {};

TEST_P(MasterTitleTest, NoCommandTreatsTheMasterTableAsAProject) {
    const std::string title = GetParam();
    ASSERT_EQ(CreateProject(m_workspace, Sheet("real"), false), NewOutcome::Stored);
    // Kept for the comparison at the end, which shows that none of the calls below wrote to the
    // defaults row.
    const ProjectRecord defaults = ReadMasterRowByID(TestDb(), kDefaultsRowID);

    EXPECT_EQ(CreateProject(m_workspace, Sheet(title), false), NewOutcome::Rejected);
    EXPECT_EQ(m_frontEnd.Messages().back().text, "Project title should not be \"quorvane\"!");
    // The page's own check gives the same message as CreateProject, so the title is refused before
    // anything is stored.
    const std::optional<SheetFailure> check = CheckGeneralPage(m_workspace, Sheet(title), false);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->message, "Project title should not be \"quorvane\"!");
    EXPECT_FALSE(OpenProject(m_workspace, title));
    EXPECT_FALSE(ManageRun(m_workspace, title));
    EXPECT_FALSE(BeginEditSettings(m_workspace, title));
    ProjectRecord loaded;
    // The load reports 0 for a title that is no project.
    EXPECT_EQ(LoadProjectByTitle(TestStore(), loaded, title), 0);
    EXPECT_FALSE(TitleExists(TestDb(), title));

    // BeginEditSettings gives no sheet for this title, so one is made by hand. The store has to
    // refuse it by itself, or the depth of 77 could end up in a template row.
    SheetState edited = Sheet(title);
    edited.depth = "77";
    EXPECT_EQ(StoreEditedSettings(m_workspace, edited), ChangeOutcome::Failed);
    // The outcome is not checked here; what counts is that the rows compared below are unchanged.
    DeleteListedProject(m_workspace, title);
    // The refusal also holds one level down, for a caller that drops a project without going
    // through the commands.
    EXPECT_FALSE(DropProject(TestStore(), title));

    // The three rows that are there without projects, and "real".
    EXPECT_EQ(MasterRowCount(TestDb()), 4);
    EXPECT_EQ(ReadMasterRowByID(TestDb(), kDefaultsRowID), defaults);
    EXPECT_EQ(SortedProjectTitles(m_workspace), std::vector<std::string>{"real"});
    // No OpenProject call succeeded in this test: creating "real" while nothing ran made it the
    // current, waiting project, and the refused titles did not displace it.
    EXPECT_EQ(m_workspace.currentProject.title, "real");
    EXPECT_EQ(m_workspace.status().state, RUN_WAITING);
}

// SQLite matches table names without regard to ASCII letter case, so each of these spellings would
// reach the same table.
INSTANTIATE_TEST_SUITE_P(LetterCases, MasterTitleTest,
                         testing::Values("quorvane", "QUORVANE", "QuorVane"));

}  // namespace

namespace {

// While another program holds the run lock, Delete (of the current project and from the
// managing list) and Settings change nothing and say why.
TEST_F(ProjectCommandsTest, DeleteAndSettingsWaitForARunElsewhere) {
    ASSERT_EQ(CreateProject(m_workspace, Sheet("other"), false), NewOutcome::Stored);
    ASSERT_EQ(CreateProject(m_workspace, Sheet("mine"), false), NewOutcome::Stored);
    ASSERT_TRUE(OpenProject(m_workspace, "mine"));
    const ProjectRecord before = ReadMasterRowByID(TestDb(), IdOf("other"));
    // A second lock object on the file next to the database stands in for the other program: while
    // it holds the lock, the workspace's own run lock cannot be taken.
    QLockFile elsewhere(QString::fromStdString(m_dir.database() + ".lock"));
    // A timeout of 0 means one attempt without waiting. If it failed, nothing below would be
    // running against a held lock.
    ASSERT_TRUE(elsewhere.tryLock(0));

    EXPECT_EQ(DeleteCurrentProject(m_workspace), ChangeOutcome::RunningElsewhere);
    EXPECT_EQ(m_frontEnd.Messages().back().text,
              RunningElsewhereMessage("the project was not deleted"));
    EXPECT_EQ(m_frontEnd.Messages().back().icon, MessageIcon::Warning);
    // The refusal comes before anything is taken down: the project stays open and waiting, under
    // its caption.
    EXPECT_EQ(m_workspace.status().state, RUN_WAITING);
    EXPECT_EQ(m_frontEnd.LastCaption(), "Project mine is waiting");
    EXPECT_EQ(DeleteListedProject(m_workspace, "other"), ChangeOutcome::RunningElsewhere);
    EditSettingsScope editing(m_workspace.editSettings);
    // Opening the sheet works while the lock is held elsewhere; it is storing the sheet that needs
    // the lock.
    std::optional<SheetState> sheet = BeginEditSettings(m_workspace, "other");
    ASSERT_TRUE(sheet);
    sheet->depth = "55";
    // Would also write the defaults, which the refusal has to prevent as well; the New sheet below
    // still offers a depth of 2.
    sheet->makeDefault = true;
    EXPECT_EQ(StoreEditedSettings(m_workspace, *sheet), ChangeOutcome::RunningElsewhere);
    EXPECT_EQ(m_frontEnd.Messages().back().text,
              RunningElsewhereMessage("the settings were not stored"));

    EXPECT_EQ(ReadMasterRowByID(TestDb(), IdOf("other")), before);
    EXPECT_EQ(BeginNewProject(m_workspace).depth, "2");
    for (const char* table : {"mineL", "mineF", "otherL", "otherF"})
        EXPECT_TRUE(TableExists(table)) << table;

    elsewhere.unlock();
    // The same sheet is stored once the lock is free, so after a refusal the user's edits need not
    // be entered again.
    EXPECT_EQ(StoreEditedSettings(m_workspace, *sheet), ChangeOutcome::Done);
    EXPECT_FALSE(m_workspace.runLock.Held());  // taken for the change only
    EXPECT_EQ(DeleteCurrentProject(m_workspace), ChangeOutcome::Done);
    EXPECT_EQ(SortedProjectTitles(m_workspace), std::vector<std::string>{"other"});
}

}  // namespace

namespace {

// Delete asks first, naming the project; No changes nothing. The current project and one
// from the managing list alike.
class DeleteQuestionTest : public ProjectCommandsTest, public testing::WithParamInterface<bool> {
  protected:
    // Takes either way to the same project: the test opens "asked" first, so the listed deletion
    // also removes the current project and has to reset the state and the caption.
    ChangeOutcome Delete(bool current) {
        return current ? DeleteCurrentProject(m_workspace)
                       : DeleteListedProject(m_workspace, "asked");
    }
};

TEST_P(DeleteQuestionTest, NoKeepsTheProjectAndYesDeletesIt) {
    const bool current = GetParam();
    ASSERT_EQ(CreateProject(m_workspace, Sheet("asked"), false), NewOutcome::Stored);
    ASSERT_TRUE(OpenProject(m_workspace, "asked"));
    m_frontEnd.AnswerQuestions(false);
    // Declined is an outcome of its own, so a caller can tell a No from a run elsewhere or a
    // deletion that was done.
    EXPECT_EQ(Delete(current), ChangeOutcome::Declined);
    ASSERT_EQ(m_frontEnd.Questions().size(), 1u);
    EXPECT_NE(m_frontEnd.Questions()[0].find("\"asked\""), std::string::npos);
    EXPECT_TRUE(TableExists("askedL"));
    EXPECT_EQ(m_workspace.status().state, RUN_WAITING);
    EXPECT_EQ(m_frontEnd.LastCaption(), "Project asked is waiting");
    // Answering No must not leave a wait cursor behind.
    EXPECT_EQ(m_frontEnd.WaitCursorDepth(), 0);

    m_frontEnd.AnswerQuestions(true);
    EXPECT_EQ(Delete(current), ChangeOutcome::Done);
    // The front end keeps the earlier question, so 2 means that the second attempt asked exactly
    // once more.
    EXPECT_EQ(m_frontEnd.Questions().size(), 2u);
    EXPECT_FALSE(TableExists("askedL"));
    EXPECT_EQ(m_workspace.status().state, RUN_NONE);
    EXPECT_EQ(m_frontEnd.LastCaption(), "No project");
}

// Bool() runs the test with false, the managing list, and with true, the current project.
INSTANTIATE_TEST_SUITE_P(CurrentOrListed, DeleteQuestionTest, testing::Bool());

// Gives "(none)" when the start link's row is missing, so a failed comparison shows that rather
// than an empty URL.
std::string StartLinkUrl(const std::string& title) {
    Statement select(TestDb(), "SELECT LinkURL FROM " + LinkTableName(title) + " WHERE ID = 1");
    return select.Step() ? select.ColumnText(0) : "(none)";
}

// A start URL stored wrongly can be corrected in Settings until a run has walked the start
// link; the start link follows the row. Afterwards the stored URL stays.
TEST_F(ProjectCommandsTest, TheStartUrlCanBeCorrectedUntilARunWalksIt) {
    // The URL lacks its scheme, yet the sheet is stored: CreateProject does not reject such an
    // address, which is why it must be possible to correct it later.
    SheetState created = Sheet("typo");
    created.startUrl = "127.0.0.1:9/typo/";
    ASSERT_EQ(CreateProject(m_workspace, created, false), NewOutcome::Stored);
    EditSettingsScope editing(m_workspace.editSettings);
    std::optional<SheetState> sheet = BeginEditSettings(m_workspace, "typo");
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->startUrlReadOnly);
    sheet->startUrl = "http://127.0.0.1:9/typo/";
    ASSERT_EQ(StoreEditedSettings(m_workspace, *sheet), ChangeOutcome::Done);
    // The correction has to reach three places: the master row, the start link in the project's
    // own table and the record of the open project. A start link left behind would still hold the
    // mistyped address.
    EXPECT_EQ(ReadMasterRowByID(TestDb(), IdOf("typo")).startUrl, "http://127.0.0.1:9/typo/");
    EXPECT_EQ(StartLinkUrl("typo"), "http://127.0.0.1:9/typo/");
    EXPECT_EQ(m_workspace.currentProject.startUrl, "http://127.0.0.1:9/typo/");

    TestDb().Exec("UPDATE \"typoL\" SET Status = 'O' WHERE ID = 1");  // as a run leaves it
    // The sheet is fetched again because the read-only mark is set when editing begins; the sheet
    // from before the status change still says that the URL can be edited.
    sheet = BeginEditSettings(m_workspace, "typo");
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->startUrlReadOnly);
    // The field is changed in spite of the mark, to show that the store itself keeps the old URL.
    // The sheet is not rejected for it: the new depth is stored all the same.
    sheet->startUrl = "http://elsewhere.test/";
    sheet->depth = "6";
    ASSERT_EQ(StoreEditedSettings(m_workspace, *sheet), ChangeOutcome::Done);
    const ProjectRecord stored = ReadMasterRowByID(TestDb(), IdOf("typo"));
    EXPECT_EQ(stored.startUrl, "http://127.0.0.1:9/typo/");
    EXPECT_EQ(stored.depth, 6);
    EXPECT_EQ(StartLinkUrl("typo"), "http://127.0.0.1:9/typo/");
}

// A run that found anything (a link or a file) also fixes the start URL.
TEST_F(ProjectCommandsTest, AnythingFoundFixesTheStartUrl) {
    // Both rows leave the start link as it was created: the link row takes ID 2, since 1 is the
    // start link, and the other is a file row. So what was found is enough to fix the URL, without
    // a walked start link.
    const std::pair<const char*, const char*> found[] = {
        {"a",
         "INSERT INTO \"aL\"(LinkURL, ParentURL, Status, ID) VALUES('http://h/x', '', 'D', 2)"},
        {"b", "INSERT INTO \"bF\"(FileURL, Status, ID) VALUES('http://h/a.jpg', 'D', 1)"}};
    for (const auto& [title, row] : found) {
        ASSERT_EQ(CreateProject(m_workspace, Sheet(title), false), NewOutcome::Stored);
        TestDb().Exec(row);
        const std::optional<SheetState> sheet = BeginEditSettings(m_workspace, title);
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(sheet->startUrlReadOnly) << row;
    }
}

}  // namespace
