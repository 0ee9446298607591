// The settings sheet's page "Web": its starting values, its checks on OK (which keep the sheet
// open with what was typed, on the field to correct), and the cookies file's Browse button.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <fstream>
#include <map>
#include <memory>

#include "UiTestSupport.h"
#include "control/ProjectCommands.h"
#include "support/TempDataDir.h"
#include "ui/DesktopFrontEnd.h"
#include "ui/GeneralPage.h"
#include "ui/ProjectSettingsDialog.h"
#include "ui/UiHooks.h"
#include "ui/WebPage.h"

// Drives the settings sheet the way a user would, by filling its fields, accepting it and clicking
// Browse, and then reads back the fields, the focus and the messages. Every test function and
// every table row gets a fresh data directory and workspace from init(), and cleanup() drops them
// together with the test hooks. The sheet itself is built inside the test by ValidNewSheet(),
// after init() has set the front end. Message boxes and file dialogs are replaced by a recorder
// and a hook, so nothing blocks on a modal window.
class WebSheetTest : public QObject {
    Q_OBJECT

  private:
    // Set between init() and cleanup(), and null outside them. Sheets are built on its workspace,
    // so they must be gone before it is reset; as locals of the tests they are.
    std::unique_ptr<TempDataDir> m_data;

    // Fills in a start address and a title on the General page, so that acceptance depends on what
    // the test types on the page "Web". The caller owns the sheet.
    std::unique_ptr<ProjectSettingsDialog> ValidNewSheet() {
        auto sheet = std::make_unique<ProjectSettingsDialog>(
            m_data->workspace(), BeginNewProject(m_data->workspace()), false);
        sheet->General()->StartUrlEdit()->setText(QStringLiteral("http://127.0.0.1:1/"));
        sheet->General()->TitleEdit()->setText(QStringLiteral("t"));
        return sheet;
    }

  private Q_SLOTS:
    void init() {
        m_data = std::make_unique<TempDataDir>();
        // The workspace is new for each test, so the front end has to be set on it each time.
        m_data->workspace().SetFrontEnd(&DesktopFrontEnd::Instance());
    }
    void cleanup() {
        // The hooks outlive a test, while the Browse test's hook refers to its local variables.
        // Left in place, it would be called with dangling references.
        TestHooks() = UiHooks{};
        m_data.reset();
    }

    void theFourthPageShowsTheDefaults() {
        const auto sheet = ValidNewSheet();
        // Tabs count from 0, so index 3 is the fourth page. okChecksThePage() relies on the same
        // index.
        QCOMPARE(sheet->Tabs()->tabText(3), QStringLiteral("Web"));
        const WebPage* web = sheet->Web();
        QVERIFY(!web->ResponsivePictures()->isChecked());
        QVERIFY(!web->ObeyRobots()->isChecked());
        QCOMPARE(web->HostConnections()->text(), QStringLiteral("0"));
        QCOMPARE(web->HostDelay()->text(), QStringLiteral("0"));
        QVERIFY(web->Cookies()->isChecked());
        QCOMPARE(web->CookiesFile()->text(), QString());
    }

    // "@" stands for the data directory, which holds the file "cookies.txt".
    void okChecksThePage_data() {
        QTest::addColumn<QString>("connections");
        QTest::addColumn<QString>("delay");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");  // empty: the sheet closes
        QTest::addColumn<QString>("focus");
        // Both numbers are the largest still accepted, and the cookies file exists.
        QTest::newRow("the ends of the ranges") << "200"
                                                << "600000"
                                                << "@/cookies.txt"
                                                << ""
                                                << "";
        // The lower ends of the ranges. An empty file name passes too, because the existence check
        // applies to a name that was given.
        QTest::newRow("zero") << "0"
                              << "0"
                              << ""
                              << ""
                              << "";
        // One above the limit of 200. Too large a number gets the message that names the range.
        QTest::newRow("too many connections") << "201"
                                              << "0"
                                              << ""
                                              << "Please enter an integer between 0 and 200."
                                              << "connections";
        // A number below zero gets a different message from one that is too large.
        QTest::newRow("negative connections") << "-1"
                                              << "0"
                                              << ""
                                              << "Please enter a positive integer."
                                              << "connections";
        QTest::newRow("too long a delay") << "0"
                                          << "600001"
                                          << ""
                                          << "Please enter an integer between 0 and 600000."
                                          << "delay";
        // An empty field is not read as 0: it is refused with the same message as a negative
        // number.
        QTest::newRow("empty delay") << "0"
                                     << ""
                                     << ""
                                     << "Please enter a positive integer."
                                     << "delay";
        QTest::newRow("missing cookies file") << "0"
                                              << "0"
                                              << "@/none.txt"
                                              << "The cookies file does not exist!"
                                              << "file";
        // A bare "@" becomes the data directory itself. That path exists, but existing is not
        // enough: it must be a file.
        QTest::newRow("a directory as cookies file") << "0"
                                                     << "0"
                                                     << "@"
                                                     << "The cookies file does not exist!"
                                                     << "file";
    }

    void okChecksThePage() {
        QFETCH(QString, connections);
        QFETCH(QString, delay);
        QFETCH(QString, file);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        // The directory differs from row to row, so the table can't hold real paths and the mark
        // is replaced here. A text without the mark, such as the empty one, stays as it is.
        file.replace(QLatin1Char('@'), QString::fromStdString(m_data->path()));
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk before the sheet looks for it.
        std::ofstream(m_data->file("cookies.txt")) << "# Netscape HTTP Cookie File\n";
        // Has to exist before accept(), so that it catches the message of a refusal.
        MessageRecorder messages;
        const auto sheet = ValidNewSheet();
        WebPage* web = sheet->Web();
        web->ResponsivePictures()->setChecked(true);
        web->HostConnections()->setText(connections);
        web->HostDelay()->setText(delay);
        web->CookiesFile()->setText(file);
        // Starting from page 1 makes the later check of the current page mean something: a refusal
        // has to turn to page 3 by itself.
        sheet->Tabs()->setCurrentIndex(1);  // OK on another page than the field's
        sheet->show();
        // A widget has the focus only in an active window, so the focus check below would fail
        // without this wait.
        QVERIFY(QTest::qWaitForWindowActive(sheet.get()));

        sheet->accept();

        // An empty message marks the rows that must be accepted. They end here, and what follows
        // is for refusals.
        if (message.isEmpty()) {
            QCOMPARE(messages.Texts(), QStringList{});
            QCOMPARE(sheet->result(), int(QDialog::Accepted));
            const SheetState state = sheet->State();
            QVERIFY(state.responsivePictures);
            // The state carries the number as the typed text, so it is compared as a string.
            QCOMPARE(QString::fromStdString(state.hostConnections), connections);
            QCOMPARE(QString::fromStdString(state.cookiesFile), file);
            return;
        }
        // Comparing the whole list also fails on a second message, for instance if checking went
        // on after the first bad field.
        QCOMPARE(messages.Texts(), QStringList{message});
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->Tabs()->currentIndex(), 3);
        // Translates the names in the focus column into widgets. A new row with a message needs
        // one of these three names, or at() throws.
        const std::map<QString, QWidget*> fields = {
            {QStringLiteral("connections"), web->HostConnections()},
            {QStringLiteral("delay"), web->HostDelay()},
            {QStringLiteral("file"), web->CookiesFile()}};
        // Focus can arrive through the event loop after accept() has returned, so this check is
        // retried.
        QTRY_VERIFY(fields.at(focus)->hasFocus());
        // The box starts unticked and was ticked above, so finding it still ticked shows that the
        // refusal did not reset the page.
        QVERIFY(web->ResponsivePictures()->isChecked());
        QCOMPARE(web->HostConnections()->text(), connections);
        QCOMPARE(web->HostDelay()->text(), delay);
        QCOMPARE(web->CookiesFile()->text(), file);
    }

    void browseFillsTheCookiesFileUnlessCancelled() {
        QString startedIn;
        QString answer = QString::fromStdString(m_data->file("picked.txt"));
        // Captures by reference, so the test can change the answer between two clicks and read
        // which directory the dialog was asked to start in.
        TestHooks().openFile = [&](const FileDialogRequest& request) {
            startedIn = request.directory;
            return answer;
        };
        const auto sheet = ValidNewSheet();
        WebPage* web = sheet->Web();
        // Neither the file nor the directory "not" exists in the fresh data directory, so the
        // dialog can't start beside the named file and must start in the data directory.
        web->CookiesFile()->setText(QString::fromStdString(m_data->file("not/there.txt")));
        QTest::mouseClick(web->BrowseCookiesFile(), Qt::LeftButton);
        QCOMPARE(startedIn, QString::fromStdString(m_data->path()));
        QCOMPARE(web->CookiesFile()->text(), answer);
        // An empty answer stands for a cancelled dialog. The field must then keep the file picked
        // by the first click instead of being cleared.
        answer.clear();
        QTest::mouseClick(web->BrowseCookiesFile(), Qt::LeftButton);
        QCOMPARE(web->CookiesFile()->text(), QString::fromStdString(m_data->file("picked.txt")));
    }
};

QTEST_MAIN(WebSheetTest)
#include "websheet_test.moc"
