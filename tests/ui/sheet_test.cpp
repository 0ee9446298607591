// The project settings sheet: defaults, page checks, enabling rules, edit mode, browsing.
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <memory>

#include "UiTestSupport.h"
#include "control/ProjectCommands.h"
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

class SheetTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<TempDataDir> m_data;

    std::unique_ptr<ProjectSettingsDialog> NewSheet() {
        return std::make_unique<ProjectSettingsDialog>(m_data->workspace(),
                                                       BeginNewProject(m_data->workspace()), false);
    }
    static void FillValidGeneral(ProjectSettingsDialog& sheet, const QString& title) {
        sheet.General()->StartUrlEdit()->setText(QStringLiteral("http://127.0.0.1:1/"));
        sheet.General()->TitleEdit()->setText(title);
    }

  private Q_SLOTS:
    void init() {
        m_data = std::make_unique<TempDataDir>();
        m_data->workspace().SetFrontEnd(&DesktopFrontEnd::Instance());  // of the test's workspace
    }
    void cleanup() { m_data.reset(); }

    void newModeStartsFromTheDefaultsOfAFreshDatabase() {
        const auto sheet = NewSheet();
        QCOMPARE(sheet->windowTitle(), QStringLiteral("New project"));
        QCOMPARE(sheet->Tabs()->count(), 3);
        QCOMPARE(sheet->Tabs()->tabText(0), QStringLiteral("General"));
        QCOMPARE(sheet->Tabs()->tabText(1), QStringLiteral("File type"));
        QCOMPARE(sheet->Tabs()->tabText(2), QStringLiteral("Option"));
        QCOMPARE(sheet->Tabs()->currentIndex(), 0);

        const GeneralPage* general = sheet->General();
        QCOMPARE(general->StartUrlEdit()->text(), QStringLiteral("http://"));
        QCOMPARE(general->DirectoryEdit()->text(),
                 QString::fromStdString(TestDataDirectory() + "/files"));
        QCOMPARE(general->TitleEdit()->text(), QString());
        QVERIFY(!general->StartUrlEdit()->isReadOnly());
        QVERIFY(!general->TitleEdit()->isReadOnly());

        const FileTypesPage* types = sheet->FileType();
        QVERIFY(types->Pictures()->isChecked());
        QVERIFY(types->PictureFilter()->isChecked());
        QCOMPARE(types->PictureFilterText()->text(), QString());
        QVERIFY(!types->OtherTypes()->isChecked());
        QVERIFY(types->MinTicked()->isChecked());
        QCOMPARE(types->MinKb()->text(), QStringLiteral("16"));
        QVERIFY(!types->MaxTicked()->isChecked());
        QCOMPARE(types->MaxKb()->text(), QStringLiteral("0"));

        const OptionsPage* option = sheet->Option();
        QCOMPARE(option->SimulDownload()->text(), QStringLiteral("20"));
        QCOMPARE(option->Depth()->text(), QStringLiteral("2"));
        QCOMPARE(option->ScanLinks()->checkedButton()->text().remove(QLatin1Char('&')),
                 QStringLiteral("inside the website"));
        QCOMPARE(option->ExistingFile()->checkedButton()->text().remove(QLatin1Char('&')),
                 QStringLiteral("overwrite directly"));
        QVERIFY(option->RestoreDirs()->isChecked());
        QVERIFY(option->RetryFailed()->isChecked());
        QVERIFY(!option->MakeDefault()->isChecked());
        QCOMPARE(option->Password()->echoMode(), QLineEdit::Password);
    }

    void editsLimitTheirLength() {
        const auto sheet = NewSheet();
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

    void okChecksThePagesInOrder_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("maxDownloads");
        QTest::addColumn<QString>("depth");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("page");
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
        QTest::newRow("empty directory first") << ""
                                               << ""
                                               << "20"
                                               << "2"
                                               << "Empty path is invalid!" << 0;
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
        MessageRecorder messages;
        const auto sheet = NewSheet();
        sheet->General()->TitleEdit()->setText(title);
        sheet->General()->DirectoryEdit()->setText(directory);
        sheet->Option()->SimulDownload()->setText(maxDownloads);
        sheet->Option()->Depth()->setText(depth);
        sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));

        sheet->accept();

        QCOMPARE(messages.Texts(), QStringList{message});
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->result(), int(QDialog::Rejected));
        QCOMPARE(sheet->Tabs()->currentIndex(), page);
    }

    void theFailingFieldTakesTheFocus() {
        MessageRecorder messages;
        const auto sheet = NewSheet();
        FillValidGeneral(*sheet, QStringLiteral("t"));
        sheet->Option()->Depth()->setText(QStringLiteral("-1"));
        sheet->show();
        QVERIFY(QTest::qWaitForWindowActive(sheet.get()));
        sheet->accept();
        QCOMPARE(messages.Texts(), QStringList{QStringLiteral("Please enter a positive integer.")});
        QTRY_VERIFY(sheet->Option()->Depth()->hasFocus());
    }

    void leavingAPageChecksIt() {
        MessageRecorder messages;
        const auto sheet = NewSheet();
        sheet->show();
        sheet->Tabs()->setCurrentIndex(1);
        QCOMPARE(messages.Texts(),
                 QStringList{QStringLiteral("Project title should not be empty!")});
        QCOMPARE(sheet->Tabs()->currentIndex(), 0);

        messages.Clear();
        FillValidGeneral(*sheet, QStringLiteral("fresh"));
        sheet->Tabs()->setCurrentIndex(2);
        QVERIFY(messages.Texts().isEmpty());
        QCOMPARE(sheet->Tabs()->currentIndex(), 2);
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

    void fileTypeControlsFollowTheirBoxes() {
        const auto sheet = NewSheet();
        FileTypesPage* types = sheet->FileType();
        QVERIFY(types->PictureFilter()->isEnabled());
        QVERIFY(types->PictureFilterText()->isEnabled());
        QVERIFY(!types->Row(0).ticked->isEnabled());
        QVERIFY(!types->MaxKb()->isEnabled());
        QVERIFY(types->MinKb()->isEnabled());

        types->PictureFilter()->setChecked(false);
        QVERIFY(!types->PictureFilterText()->isEnabled());
        types->PictureFilter()->setChecked(true);
        types->Pictures()->setChecked(false);
        QVERIFY(!types->PictureFilter()->isEnabled());
        QVERIFY(!types->PictureFilterText()->isEnabled());

        QVERIFY(!types->Row(0).extensionLabel->isEnabled());
        QVERIFY(!types->Row(0).filterLabel->isEnabled());
        types->OtherTypes()->setChecked(true);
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
        QCOMPARE(stored.fileTypes[0].enabled, 0);
        QCOMPARE(stored.fileTypes[1].enabled, 0);
        QCOMPARE(stored.fileTypes[1].extension, std::string("zip"));
    }

    void noTypeTickedIsRejectedAfterOk() {
        MessageRecorder messages;
        const auto sheet = NewSheet();
        FillValidGeneral(*sheet, QStringLiteral("none"));
        sheet->FileType()->Pictures()->setChecked(false);
        sheet->FileType()->OtherTypes()->setChecked(true);
        sheet->accept();
        QCOMPARE(sheet->result(), int(QDialog::Accepted));
        QCOMPARE(CreateProject(m_data->workspace(), sheet->State(), false), NewOutcome::Rejected);
        QCOMPARE(messages.Texts(), QStringList{QStringLiteral("At least one file type choiced!")});
        QCOMPARE(MasterRowCount(TestDb()), kTemplateRowCount);
    }

    void editModeKeepsTitleAndUrlAndSkipsTheUniquenessCheck() {
        m_data->CreateTestProject("alpha", "http://127.0.0.1:1/", m_data->file("alpha"));
        MessageRecorder messages;
        const std::optional<SheetState> initial = BeginEditSettings(m_data->workspace(), "alpha");
        QVERIFY(initial.has_value());
        ProjectSettingsDialog sheet(m_data->workspace(), *initial, true);
        QCOMPARE(sheet.windowTitle(), QStringLiteral("Setting project"));
        QCOMPARE(sheet.General()->TitleEdit()->text(), QStringLiteral("alpha"));
        QVERIFY(sheet.General()->TitleEdit()->isReadOnly());
        QVERIFY(sheet.General()->StartUrlEdit()->isReadOnly());
        QVERIFY(!sheet.General()->DirectoryEdit()->isReadOnly());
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
        });
        QTest::mouseClick(dialog.SettingsButton(), Qt::LeftButton);
        QCOMPARE(messages.Texts(), QStringList{QStringLiteral("At least one file type choiced!")});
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
        TestHooks().directory = [&](const QString& title) -> std::optional<QString> {
            if (title != QStringLiteral("Title"))
                return std::nullopt;
            return cancelled ? std::nullopt : std::optional<QString>(chosen);
        };
        const auto sheet = NewSheet();
        sheet->General()->DirectoryEdit()->setText(QStringLiteral("/tmp/before"));
        QTest::mouseClick(sheet->General()->BrowseButton(), Qt::LeftButton);
        QCOMPARE(sheet->General()->DirectoryEdit()->text(), expected);
        QCOMPARE(messages.Texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        if (!message.isEmpty())
            QCOMPARE(messages.Messages().front().icon, MessageIcon::Stop);
    }
};

QTEST_MAIN(SheetTest)
#include "control/SheetState.h"
#include "sheet_test.moc"
