// The project settings sheet: defaults, page checks, enabling rules, edit mode, browsing.
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "UiTestSupport.h"
#include "control/ProjectCommands.h"
#include "platform/Database.h"
#include "store/ProjectStore.h"
#include "store/StoreStartup.h"
#include "support/TempDataDir.h"
#include "support/TestStore.h"
#include "ui/DesktopFrontEnd.h"
#include "ui/FileTypesPage.h"
#include "ui/GeneralPage.h"
#include "ui/ManageProjectsDialog.h"
#include "ui/OptionsPage.h"
#include "ui/ProjectSettingsDialog.h"

// Drives the project settings sheet through its own widgets and checks what the user would see and
// what reaches the database. QTest runs the private slots one by one, and a slot ending in _data
// supplies the rows for the slot of the same name. A typical test fills fields on the pages, calls
// accept(), then reads the sheet's result, its current tab and the messages caught by
// MessageRecorder. Tests that save or edit also read the store back. init() gives each run a new
// data directory and workspace, so projects made by one test are not there for the next.
class SheetTest : public QObject {
    Q_OBJECT

  private:
    // Owns the data directory and the workspace of the running test. Sheets and dialogs are built
    // on that workspace as locals of the test function, so they are gone before cleanup() drops
    // it. Keep one in a member and that order is lost.
    std::unique_ptr<TempDataDir> m_data;

    // Builds a sheet in new mode: the last argument is the edit flag, which the edit tests pass as
    // true. The starting values come from BeginNewProject() at the time of the call, so projects
    // or settings a test needs beforehand must be in place first. The caller owns the sheet.
    std::unique_ptr<ProjectSettingsDialog> NewSheet() {
        return std::make_unique<ProjectSettingsDialog>(m_data->workspace(),
                                                       BeginNewProject(m_data->workspace()), false);
    }
    // Fills only the two fields whose defaults would be refused: the bare scheme in the URL and
    // the empty title. The directory keeps its default, so a test that goes on to store the
    // project sets its own directory afterwards.
    static void FillValidGeneral(ProjectSettingsDialog& sheet, const QString& title) {
        sheet.General()->StartUrlEdit()->setText(QStringLiteral("http://127.0.0.1:1/"));
        sheet.General()->TitleEdit()->setText(title);
    }

  private Q_SLOTS:
    // Runs before each test function and again before each data row, so a row never sees the files
    // or projects of the row before it.
    void init() {
        m_data = std::make_unique<TempDataDir>();
        // The workspace is new each time, so the front end has to be set again here, before a test
        // builds its first sheet on it.
        m_data->workspace().SetFrontEnd(&DesktopFrontEnd::Instance());  // of the test's workspace
    }
    // Runs even when a test stops early, since a failing QVERIFY or QCOMPARE merely returns from
    // the test function.
    void cleanup() { m_data.reset(); }

    // Pins down what a user sees before typing anything. The tab order matters beyond this test:
    // the other tests use 0 for General, 1 for File type and 2 for Option when they name the page
    // an error should lead to.
    void newModeStartsFromTheDefaultsOfAFreshDatabase() {
        const auto sheet = NewSheet();
        QCOMPARE(sheet->windowTitle(), QStringLiteral("New project"));
        QCOMPARE(sheet->Tabs()->count(), 4);
        QCOMPARE(sheet->Tabs()->tabText(0), QStringLiteral("General"));
        QCOMPARE(sheet->Tabs()->tabText(1), QStringLiteral("File type"));
        QCOMPARE(sheet->Tabs()->tabText(2), QStringLiteral("Option"));
        QCOMPARE(sheet->Tabs()->tabText(3), QStringLiteral("Web"));
        QCOMPARE(sheet->Tabs()->currentIndex(), 0);

        const GeneralPage* general = sheet->General();
        QCOMPARE(general->StartUrlEdit()->text(), QStringLiteral("http://"));
        // The suggested directory is the "files" folder under the data directory, not an empty
        // field, so the directory check passes without the user typing anything.
        QCOMPARE(general->DirectoryEdit()->text(),
                 QString::fromStdString(TestDataDirectory() + "/files"));
        QCOMPARE(general->TitleEdit()->text(), QString());
        QVERIFY(!general->StartUrlEdit()->isReadOnly());
        QVERIFY(!general->TitleEdit()->isReadOnly());

        const FileTypesPage* types = sheet->FileType();
        QVERIFY(types->Pictures()->isChecked());
        QVERIFY(!types->PictureFilter()->isChecked());  // no text: no filter on show
        QCOMPARE(types->PictureFilterText()->text(), QString());
        QVERIFY(!types->OtherTypes()->isChecked());
        QVERIFY(types->MinTicked()->isChecked());
        QCOMPARE(types->MinKb()->text(), QStringLiteral("16"));
        // The note is looked up by its object name because the page is not asked for it through an
        // accessor. findChild() returns null when the name does not match, hence the check before
        // its text is read.
        const auto* note = types->findChild<QLabel*>(QStringLiteral("MinimumNote"));
        QVERIFY(note != nullptr);
        QVERIFY(note->text().contains(QStringLiteral("16 KB")));
        // The maximum is off and its field reads "0", so a limit counts through its tick box and
        // not through the number alone: 16 is above 0, yet this sheet is acceptable.
        QVERIFY(!types->MaxTicked()->isChecked());
        QCOMPARE(types->MaxKb()->text(), QStringLiteral("0"));

        const OptionsPage* option = sheet->Option();
        QCOMPARE(option->SimulDownload()->text(), QStringLiteral("20"));
        QCOMPARE(option->Depth()->text(), QStringLiteral("2"));
        // Button texts may hold an ampersand that marks the shortcut letter. It is stripped so
        // that changing the shortcut does not break the comparison.
        QCOMPARE(option->ScanLinks()->checkedButton()->text().remove(QLatin1Char('&')),
                 QStringLiteral("inside the website"));
        QCOMPARE(option->ExistingFile()->checkedButton()->text().remove(QLatin1Char('&')),
                 QStringLiteral("overwrite directly"));
        QVERIFY(option->RestoreDirs()->isChecked());
        QVERIFY(option->RetryFailed()->isChecked());
        QVERIFY(!option->MakeDefault()->isChecked());
        QCOMPARE(option->Password()->echoMode(), QLineEdit::Password);
    }

    // QLineEdit cuts longer text without telling anyone, so a limit set too low would silently
    // lose part of a URL, path or password.
    void editsLimitTheirLength() {
        const auto sheet = NewSheet();
        // The type rows are sampled, not walked: row 0 stands for the extension limit and row 4
        // for the filter limit. The pointers stay valid because the sheet owning the edits
        // outlives the array.
        const std::pair<const QLineEdit*, int> limits[] = {
            {sheet->General()->StartUrlEdit(), 254},
            {sheet->General()->DirectoryEdit(), 260},
            {sheet->General()->TitleEdit(), 100},
            {sheet->FileType()->PictureFilterText(), 250},
            {sheet->FileType()->Row(0).extension, 10},
            {sheet->FileType()->Row(4).filterText, 255},
            {sheet->Option()->UserName(), 255},
            {sheet->Option()->Password(), 255},
        };
        for (const auto& [edit, chars] : limits)
            QCOMPARE(edit->maxLength(), chars);
    }

    // Each row gives the typed values, the one message expected and the tab that must be in front
    // afterwards. The other fields are kept valid, except in the row that breaks two at once to
    // show which check comes first.
    void okChecksThePagesInOrder_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("maxDownloads");
        QTest::addColumn<QString>("depth");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("page");
        // The title is typed in mixed case while the message quotes it in lower case, so the
        // reserved title is refused whatever its case.
        QTest::newRow("template title") << "QuorVane"
                                        << "/tmp/x"
                                        << "20"
                                        << "2"
                                        << "Project title should not be \"quorvane\"!" << 0;
        QTest::newRow("empty title") << ""
                                     << "/tmp/x"
                                     << "20"
                                     << "2"
                                     << "Project title should not be empty!" << 0;
        // Title and directory are both empty here, yet only the directory is reported. The
        // directory is therefore checked before the title, and checking stops at the first error.
        QTest::newRow("empty directory first") << ""
                                               << ""
                                               << "20"
                                               << "2"
                                               << "Empty path is invalid!" << 0;
        // Together with the next row this brackets the range from outside: 0 is one below the
        // lowest allowed value and 201 one above the highest.
        QTest::newRow("no downloads") << "t"
                                      << "/tmp/x"
                                      << "0"
                                      << "2"
                                      << "Please enter an integer between 1 and 200." << 2;
        QTest::newRow("too many downloads") << "t"
                                            << "/tmp/x"
                                            << "201"
                                            << "2"
                                            << "Please enter an integer between 1 and 200." << 2;
        // Text that is no number gets a different message from a number out of range, so parsing
        // is checked before the range.
        QTest::newRow("not a number") << "t"
                                      << "/tmp/x"
                                      << "ten"
                                      << "2"
                                      << "Please enter a positive integer." << 2;
        QTest::newRow("too deep") << "t"
                                  << "/tmp/x"
                                  << "20"
                                  << "20001"
                                  << "Please enter an integer between 0 and 20000." << 2;
    }

    void okChecksThePagesInOrder() {
        QFETCH(QString, title);
        QFETCH(QString, directory);
        QFETCH(QString, maxDownloads);
        QFETCH(QString, depth);
        QFETCH(QString, message);
        QFETCH(int, page);
        // Created before the sheet is used, so that messages raised by accept() end up in the
        // recorder.
        MessageRecorder messages;
        const auto sheet = NewSheet();
        sheet->General()->StartUrlEdit()->setText(QStringLiteral("http://127.0.0.1:1/"));
        sheet->General()->TitleEdit()->setText(title);
        sheet->General()->DirectoryEdit()->setText(directory);
        sheet->Option()->SimulDownload()->setText(maxDownloads);
        sheet->Option()->Depth()->setText(depth);
        sheet->show();
        // The sheet has to be really on screen first. Otherwise the visibility check after
        // accept() would say nothing about whether the sheet stayed open.
        QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));

        sheet->accept();

        QCOMPARE(messages.Texts(), QStringList{message});
        QVERIFY(sheet->isVisible());
        // Rejected is also the result of a dialog that was never closed, so this line alone proves
        // little; with the visibility check above it shows that OK was refused. The cast is there
        // because result() returns an int and QCOMPARE wants equal types.
        QCOMPARE(sheet->result(), int(QDialog::Rejected));
        QCOMPARE(sheet->Tabs()->currentIndex(), page);
    }

    void theFailingFieldTakesTheFocus() {
        MessageRecorder messages;
        const auto sheet = NewSheet();
        FillValidGeneral(*sheet, QStringLiteral("t"));
        // A negative depth gets the "positive integer" message, not the range message that 20001
        // gets.
        sheet->Option()->Depth()->setText(QStringLiteral("-1"));
        sheet->show();
        // A widget has keyboard focus only while its window is active, so being exposed is not
        // enough for this test.
        QVERIFY(QTest::qWaitForWindowActive(sheet.get()));
        sheet->accept();
        QCOMPARE(messages.Texts(), QStringList{QStringLiteral("Please enter a positive integer.")});
        // Polls instead of checking once, because focus may arrive only after pending events have
        // been handled.
        QTRY_VERIFY(sheet->Option()->Depth()->hasFocus());
    }

    // The pages of an empty sheet can be visited in any order; the checks wait for OK.
    void pagesCanBeVisitedBeforeAnythingIsTyped() {
        MessageRecorder messages;
        const auto sheet = NewSheet();
        sheet->show();
        // The tour ends on page 2 on purpose, so that the rejected OK below visibly has to switch
        // back to page 0.
        for (const int page : {1, 2, 0, 2})
            sheet->Tabs()->setCurrentIndex(page);
        QVERIFY(messages.Texts().isEmpty());
        QCOMPARE(sheet->Tabs()->currentIndex(), 2);
        sheet->accept();
        // Both the bare scheme and the empty title are wrong at this point, but one message
        // appears: a failed check ends the round.
        QCOMPARE(messages.Texts().size(), 1);
        QCOMPARE(sheet->Tabs()->currentIndex(), 0);
    }

    // A rejected OK keeps the sheet open with every field as typed, shows a warning, and
    // puts the focus on the field to correct, on its page. "@" stands for the data directory.
    void aRejectedOkKeepsWhatWasTyped_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("pictures");
        QTest::addColumn<int>("typeRow");  // "Other types" with this row ticked; -1: none
        QTest::addColumn<QString>("minKb");
        QTest::addColumn<QString>("maxKb");  // empty: "Maximum size" unticked
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("focus");
        const QString badUrl = QStringLiteral(
            "Start URL should begin with http://, https:// or ftp://, or name an existing local "
            "file!");
        const QString url = QStringLiteral("http://127.0.0.1:1/");
        // This directory does not exist and nothing in the test creates it, which lets the end of
        // the test prove that a rejected OK made no folder.
        const QString dir = QStringLiteral("@/dl");
        QTest::newRow("url without scheme")
            << "127.0.0.1:8732/index.html" << dir << "t" << true << -1 << "16"
            << "" << badUrl << 0 << "url";
        QTest::newRow("empty url") << "" << dir << "t" << true << -1 << "16"
                                   << ""
                                   << "Start URL should not be empty!" << 0 << "url";
        QTest::newRow("scheme only") << "http://" << dir << "t" << true << -1 << "16"
                                     << "" << badUrl << 0 << "url";
        QTest::newRow("missing local file") << "@/none.html" << dir << "t" << true << -1 << "16"
                                            << "" << badUrl << 0 << "url";
        // The path exists but is a plain file, written by the test before the sheet opens. The
        // message repeats the path, so it carries the placeholder too.
        QTest::newRow("directory is a file")
            << url << "@/plain"
            << "t" << true << -1 << "16"
            << ""
            << "The download directory \"@/plain\" cannot be used: Not a directory." << 0
            << "directory";
        // Here the path itself does not exist; what makes it unusable is that its parent is a
        // file. A check of the last path element alone would miss this.
        QTest::newRow("directory under a file")
            << url << "@/plain/sub"
            << "t" << true << -1 << "16"
            << ""
            << "The download directory \"@/plain/sub\" cannot be used: Not a directory." << 0
            << "directory";
        // The stored project is called "taken" in lower case, so titles that differ only in case
        // count as duplicates.
        QTest::newRow("duplicate title") << url << dir << "TAKEN" << true << -1 << "16"
                                         << ""
                                         << "This project already exists!" << 0 << "title";
        // The minimum of 100 against a maximum of 50 is refused, with the focus on the minimum.
        // The maximum is ticked here because its column is not empty.
        QTest::newRow("minimum above maximum")
            << url << dir << "t" << true << -1 << "100"
            << "50"
            << "Minimum size should not be larger than maximum size!" << 1 << "minKb";
        // With pictures off and -1 as the type row, "Other types" is off as well, so there is
        // nothing left to download.
        QTest::newRow("no file type") << url << dir << "t" << false << -1 << "16"
                                      << ""
                                      << "At least one file type choiced!" << 1 << "pictures";
        QTest::newRow("no extension") << url << dir << "t" << false << 2 << "16"
                                      << ""
                                      << "Extension should not be empty!" << 1 << "extension2";
    }

    void aRejectedOkKeepsWhatWasTyped() {
        QFETCH(QString, url);
        QFETCH(QString, directory);
        QFETCH(QString, title);
        QFETCH(bool, pictures);
        QFETCH(int, typeRow);
        QFETCH(QString, minKb);
        QFETCH(QString, maxKb);
        QFETCH(QString, message);
        QFETCH(int, page);
        QFETCH(QString, focus);
        const QString data = QString::fromStdString(m_data->path());
        // The data directory differs from run to run, so the table cannot hold real paths. The
        // expected message is expanded as well, since two of the rows quote the path in it.
        for (QString* text : {&url, &directory, &message})
            text->replace(QLatin1Char('@'), data);
        // The stream is a temporary and is closed at the end of this statement, so the file is
        // complete before the sheet looks at it.
        std::ofstream(m_data->file("plain")) << "x";
        m_data->CreateTestProject("taken", "http://127.0.0.1:1/", m_data->file("taken"));
        MessageRecorder messages;
        const auto sheet = NewSheet();
        GeneralPage* general = sheet->General();
        FileTypesPage* types = sheet->FileType();
        general->StartUrlEdit()->setText(url);
        general->DirectoryEdit()->setText(directory);
        general->TitleEdit()->setText(title);
        types->Pictures()->setChecked(pictures);
        types->OtherTypes()->setChecked(typeRow >= 0);
        // Row -1 means no row, and it must not be used as an index.
        if (typeRow >= 0)
            types->Row(typeRow).ticked->setChecked(true);
        types->MinKb()->setText(minKb);
        types->MaxTicked()->setChecked(!maxKb.isEmpty());
        types->MaxKb()->setText(maxKb.isEmpty() ? QStringLiteral("0") : maxKb);
        sheet->Tabs()->setCurrentIndex(2);  // OK on another page than the field's
        sheet->show();
        QVERIFY(QTest::qWaitForWindowActive(sheet.get()));

        sheet->accept();

        QCOMPARE(messages.Texts(), QStringList{message});
        QCOMPARE(messages.Messages().front().icon, MessageIcon::Warning);
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->result(), int(QDialog::Rejected));
        QCOMPARE(sheet->Tabs()->currentIndex(), page);
        // The data table is built before any sheet exists, so it can only name the field. This map
        // turns the name into the widget of the current sheet; at() throws if a row uses a name
        // that is not listed.
        const std::map<QString, QWidget*> fields = {
            {QStringLiteral("url"), general->StartUrlEdit()},
            {QStringLiteral("directory"), general->DirectoryEdit()},
            {QStringLiteral("title"), general->TitleEdit()},
            {QStringLiteral("pictures"), types->Pictures()},
            {QStringLiteral("minKb"), types->MinKb()},
            {QStringLiteral("extension2"), types->Row(2).extension}};
        QTRY_VERIFY(fields.at(focus)->hasFocus());
        QCOMPARE(general->StartUrlEdit()->text(), url);
        QCOMPARE(general->DirectoryEdit()->text(), directory);
        QCOMPARE(general->TitleEdit()->text(), title);
        QCOMPARE(types->Pictures()->isChecked(), pictures);
        QCOMPARE(types->MinKb()->text(), minKb);
        QCOMPARE(types->MaxTicked()->isChecked(), !maxKb.isEmpty());
        // The one extra row is the "taken" project created above. A second one would mean that the
        // rejected sheet had been stored.
        QCOMPARE(MasterRowCount(TestDb()), kTemplateRowCount + 1);
        QVERIFY(!std::filesystem::exists(m_data->file("dl")));
    }

    // A start URL that was stored wrongly can be corrected while no run has walked it; the
    // start link follows. Once a run has walked it, the URL is fixed.
    void theStartUrlCanBeCorrectedUntilTheFirstRun() {
        // The helper stores this URL without a scheme, a form that the sheet refuses at OK, which
        // is how the test gets a wrong URL into the database.
        m_data->CreateTestProject("typo", "127.0.0.1:1/index.html", m_data->file("typo"));
        MessageRecorder messages;
        ManageProjectsDialog dialog(m_data->workspace());
        // Has to be set up before the click, because the settings sheet is modal and the click
        // does not return until it is closed. A QVERIFY that fails in here leaves only the lambda,
        // not the test function.
        WhenModal<ProjectSettingsDialog>([](ProjectSettingsDialog* sheet) {
            QVERIFY(!sheet->General()->StartUrlEdit()->isReadOnly());
            QVERIFY(sheet->General()->TitleEdit()->isReadOnly());
            sheet->General()->StartUrlEdit()->setText(
                QStringLiteral("http://127.0.0.1:1/index.html"));
            sheet->accept();
        });
        QTest::mouseClick(dialog.SettingsButton(), Qt::LeftButton);
        QVERIFY(messages.Texts().isEmpty());
        ProjectRecord stored;
        QVERIFY(LoadProjectByTitle(TestStore(), stored, "typo"));
        QCOMPARE(stored.startUrl, std::string("http://127.0.0.1:1/index.html"));
        // The URL is kept twice, in the project's record and as link 1 of its link table. Both are
        // read back, since correcting just one would leave the first link pointing at the old
        // address.
        Statement link(TestDb(), "SELECT LinkURL FROM \"typoL\" WHERE ID = 1");
        QVERIFY(link.Step());
        QCOMPARE(link.ColumnText(0), std::string("http://127.0.0.1:1/index.html"));

        TestDb().Exec("UPDATE \"typoL\" SET Status = 'O' WHERE ID = 1");  // as a run leaves it
        const std::optional<SheetState> walked = BeginEditSettings(m_data->workspace(), "typo");
        QVERIFY(walked.has_value());
        // Same project and same edit flag as before; only the status of link 1 has changed, and
        // that alone turns the URL field read-only.
        ProjectSettingsDialog sheet(m_data->workspace(), *walked, true);
        QVERIFY(sheet.General()->StartUrlEdit()->isReadOnly());
    }

    void aValidSheetCloses() {
        MessageRecorder messages;
        const auto sheet = NewSheet();
        FillValidGeneral(*sheet, QStringLiteral("fresh"));
        sheet->accept();
        QVERIFY(messages.Texts().isEmpty());
        QCOMPARE(sheet->result(), int(QDialog::Accepted));
        QCOMPARE(sheet->State().title, std::string("fresh"));
    }

    // A control is usable only when every box above it is ticked. The test flips the outer and
    // inner boxes separately, so a rule that looks at just one of them fails.
    void fileTypeControlsFollowTheirBoxes() {
        const auto sheet = NewSheet();
        FileTypesPage* types = sheet->FileType();
        QVERIFY(types->PictureFilter()->isEnabled());
        QVERIFY(!types->PictureFilterText()->isEnabled());
        types->PictureFilter()->setChecked(true);
        QVERIFY(types->PictureFilterText()->isEnabled());
        QVERIFY(!types->Row(0).ticked->isEnabled());
        QVERIFY(!types->MaxKb()->isEnabled());
        QVERIFY(types->MinKb()->isEnabled());

        types->PictureFilter()->setChecked(false);
        QVERIFY(!types->PictureFilterText()->isEnabled());
        types->PictureFilter()->setChecked(true);
        // The filter box was ticked one line earlier, so the filter text is disabled here by the
        // pictures box alone.
        types->Pictures()->setChecked(false);
        QVERIFY(!types->PictureFilter()->isEnabled());
        QVERIFY(!types->PictureFilterText()->isEnabled());

        QVERIFY(!types->Row(0).extensionLabel->isEnabled());
        QVERIFY(!types->Row(0).filterLabel->isEnabled());
        types->OtherTypes()->setChecked(true);
        // "Other types" unlocks the tick box of each row but not the row's fields, which also wait
        // for that row's own box.
        for (int row = 0; row < kSheetTypeRows; ++row) {
            QVERIFY(types->Row(row).ticked->isEnabled());
            QVERIFY(!types->Row(row).extension->isEnabled());
            QVERIFY(!types->Row(row).extensionLabel->isEnabled());
        }
        types->Row(2).ticked->setChecked(true);
        QVERIFY(types->Row(2).extension->isEnabled());
        QVERIFY(types->Row(2).filterText->isEnabled());
        QVERIFY(types->Row(2).extensionLabel->isEnabled());
        QVERIFY(types->Row(2).filterLabel->isEnabled());
        QVERIFY(!types->Row(3).extension->isEnabled());
        QVERIFY(!types->Row(3).filterLabel->isEnabled());
        // Row 2 was ticked above, yet its fields go dead together with its box: the outer box wins
        // over the inner one.
        types->OtherTypes()->setChecked(false);
        QVERIFY(!types->Row(2).ticked->isEnabled());
        QVERIFY(!types->Row(2).extension->isEnabled());
        QVERIFY(!types->Row(2).filterLabel->isEnabled());

        types->MaxTicked()->setChecked(true);
        types->MinTicked()->setChecked(false);
        QVERIFY(types->MaxKb()->isEnabled());
        QVERIFY(!types->MinKb()->isEnabled());
    }

    void anUntickedTypeWithAnExtensionPassesButIsNotStored() {
        MessageRecorder messages;
        const auto sheet = NewSheet();
        FillValidGeneral(*sheet, QStringLiteral("types"));
        sheet->General()->DirectoryEdit()->setText(QString::fromStdString(m_data->file("dl")));
        FileTypesPage* types = sheet->FileType();
        types->Pictures()->setChecked(false);
        types->OtherTypes()->setChecked(true);
        // Two half-filled rows: row 0 is ticked without an extension, row 1 has an extension but
        // no tick. OK accepts this pair.
        types->Row(0).ticked->setChecked(true);
        types->Row(0).extension->setText(QString());
        types->Row(1).ticked->setChecked(false);
        types->Row(1).extension->setText(QStringLiteral("zip"));
        sheet->accept();
        QCOMPARE(sheet->result(), int(QDialog::Accepted));

        QCOMPARE(CreateProject(m_data->workspace(), sheet->State(), false), NewOutcome::Stored);
        QVERIFY(messages.Texts().isEmpty());
        ProjectRecord stored;
        QVERIFY(LoadProjectByTitle(TestStore(), stored, "types"));
        // The ticked row is stored as disabled because it has no extension. The unticked row is
        // disabled too, but its "zip" is kept, so the text is there when the project is edited
        // later.
        QCOMPARE(stored.fileTypes[0].enabled, 0);
        QCOMPARE(stored.fileTypes[1].enabled, 0);
        QCOMPARE(stored.fileTypes[1].extension, std::string("zip"));
    }

    void noTypeTickedIsRejectedAtOk() {
        MessageRecorder messages;
        const auto sheet = NewSheet();
        FillValidGeneral(*sheet, QStringLiteral("none"));
        sheet->FileType()->Pictures()->setChecked(false);
        // Ticking "Other types" without ticking a row still counts as no type at all. This differs
        // from the table row where both outer boxes are off, but ends in the same message.
        sheet->FileType()->OtherTypes()->setChecked(true);
        sheet->accept();
        QCOMPARE(sheet->result(), int(QDialog::Rejected));
        QCOMPARE(messages.Texts(), QStringList{QStringLiteral("At least one file type choiced!")});
        QCOMPARE(MasterRowCount(TestDb()), kTemplateRowCount);
    }

    void editModeKeepsTitleAndUrlAndSkipsTheUniquenessCheck() {
        m_data->CreateTestProject("alpha", "http://127.0.0.1:1/", m_data->file("alpha"));
        TestDb().Exec("UPDATE \"alphaL\" SET Status = 'O' WHERE ID = 1");  // it has run
        MessageRecorder messages;
        const std::optional<SheetState> initial = BeginEditSettings(m_data->workspace(), "alpha");
        QVERIFY(initial.has_value());
        ProjectSettingsDialog sheet(m_data->workspace(), *initial, true);
        QCOMPARE(sheet.windowTitle(), QStringLiteral("Setting project"));
        QCOMPARE(sheet.General()->TitleEdit()->text(), QStringLiteral("alpha"));
        QVERIFY(sheet.General()->TitleEdit()->isReadOnly());
        QVERIFY(sheet.General()->StartUrlEdit()->isReadOnly());
        QVERIFY(!sheet.General()->DirectoryEdit()->isReadOnly());
        // The title "alpha" is already in the database, which would be refused as a duplicate in
        // new mode. In edit mode it is the project itself, so OK passes.
        sheet.accept();
        QVERIFY(messages.Texts().isEmpty());
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
    }

    void aRejectedSettingsSheetLeavesNewInNewMode() {
        m_data->CreateTestProject("beta", "http://127.0.0.1:1/", m_data->file("beta"));
        MessageRecorder messages;
        ManageProjectsDialog dialog(m_data->workspace());
        WhenModal<ProjectSettingsDialog>([](ProjectSettingsDialog* sheet) {
            sheet->FileType()->Pictures()->setChecked(false);
            sheet->FileType()->OtherTypes()->setChecked(false);
            sheet->accept();
            QVERIFY(sheet->isVisible());  // kept open; the user gives up
            // Without this the sheet would stay open after the refused OK, and the click that
            // opened it would never return.
            sheet->reject();
        });
        QTest::mouseClick(dialog.SettingsButton(), Qt::LeftButton);
        QCOMPARE(messages.Texts(), QStringList{QStringLiteral("At least one file type choiced!")});
        // Reads the stored row and not the widgets: the pictures box was unticked in the sheet,
        // but giving up must leave the database as it was.
        QVERIFY(ReadMasterRowByID(TestDb(), kTemplateRowCount).pictureFilter != 0);
        // The flag lives in the workspace, which the next sheet shares, so it has to be back at 0
        // once the settings sheet is gone, even when it was closed by giving up.
        QCOMPARE(m_data->workspace().editSettings.load(), 0);

        const auto sheet = NewSheet();
        QCOMPARE(sheet->windowTitle(), QStringLiteral("New project"));
        QCOMPARE(sheet->General()->StartUrlEdit()->text(), QStringLiteral("http://"));
        QCOMPARE(sheet->General()->TitleEdit()->text(), QString());
        QCOMPARE(sheet->General()->DirectoryEdit()->text(),
                 QString::fromStdString(TestDataDirectory() + "/files"));
        QVERIFY(!sheet->General()->TitleEdit()->isReadOnly());
        QVERIFY(!sheet->General()->StartUrlEdit()->isReadOnly());
    }

    void browseReplacesTheDirectoryOrComplains_data() {
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("message");
        QTest::newRow("picked") << false << "/tmp/picked"
                                << "/tmp/picked"
                                << "";
        // An empty path that was chosen is a failure and is reported, while a cancelled dialog is
        // silent. Both leave the old directory in the field.
        QTest::newRow("no path") << false << ""
                                 << "/tmp/before"
                                 << "Failed getting directory";
        QTest::newRow("cancelled") << true << ""
                                   << "/tmp/before"
                                   << "";
    }

    void browseReplacesTheDirectoryOrComplains() {
        QFETCH(bool, cancelled);
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        QFETCH(QString, message);
        MessageRecorder messages;
        // Takes the place of the real folder dialog. A dialog with another title is answered like
        // a cancel, so a wrong title shows up as a failure in the "picked" row.
        TestHooks().directory = [&](const QString& title,
                                    const QString&) -> std::optional<QString> {
            if (title != QStringLiteral("Choose the download directory"))
                return std::nullopt;
            return cancelled ? std::nullopt : std::optional<QString>(chosen);
        };
        const auto sheet = NewSheet();
        sheet->General()->DirectoryEdit()->setText(QStringLiteral("/tmp/before"));
        QTest::mouseClick(sheet->General()->BrowseButton(), Qt::LeftButton);
        QCOMPARE(sheet->General()->DirectoryEdit()->text(), expected);
        QCOMPARE(messages.Texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        // front() needs at least one message, so the icon is checked only in the row that expects
        // one.
        if (!message.isEmpty())
            QCOMPARE(messages.Messages().front().icon, MessageIcon::Warning);
    }

    // The folder browser starts in the typed directory, or in its nearest existing parent.
    void browseStartsInTheTypedDirectory_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("start");
        QTest::newRow("existing") << "@/there"
                                  << "@/there";
        // Two levels are missing here, "yet" and "not", so the search must go up more than one
        // step before it reaches "there".
        QTest::newRow("missing") << "@/there/not/yet"
                                 << "@/there";
        // The path exists, but a browser cannot start in a file, so its folder is expected
        // instead.
        QTest::newRow("a file") << "@/there/plain"
                                << "@/there";
    }

    void browseStartsInTheTypedDirectory() {
        QFETCH(QString, typed);
        QFETCH(QString, start);
        const QString data = QString::fromStdString(m_data->path());
        typed.replace(QLatin1Char('@'), data);
        start.replace(QLatin1Char('@'), data);
        std::filesystem::create_directories(m_data->file("there"));
        std::ofstream(m_data->file("there/plain")) << "x";
        QString shownIn;
        TestHooks().directory = [&shownIn](const QString&,
                                           const QString& directory) -> std::optional<QString> {
            // Notes the folder the browser was asked to start in, then answers like a cancel, so
            // that the typed text can be checked for being left alone.
            shownIn = directory;
            return std::nullopt;
        };
        const auto sheet = NewSheet();
        sheet->General()->DirectoryEdit()->setText(typed);
        QTest::mouseClick(sheet->General()->BrowseButton(), Qt::LeftButton);
        // The hook refers to the local shownIn, so it is removed before that variable goes out of
        // scope.
        TestHooks() = UiHooks{};
        QCOMPARE(shownIn, start);
        QCOMPARE(sheet->General()->DirectoryEdit()->text(), typed);
    }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(SheetTest)
#include "control/SheetState.h"
#include "sheet_test.moc"
