// "Opening projects" and "Managing projects": sorted lists, selection, double-click, Delete.
#include <QListWidget>
#include <QLockFile>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "UiTestSupport.h"
#include "control/RunControl.h"
#include "store/ProjectRecord.h"
#include "store/ProjectStore.h"
#include "store/ProjectTables.h"
#include "support/TempDataDir.h"
#include "support/TestStore.h"
#include "ui/DesktopFrontEnd.h"
#include "ui/ManageProjectsDialog.h"
#include "ui/OpenProjectDialog.h"
#include "ui/ProjectList.h"

namespace {

// Takes the texts in row order, so comparing the result checks the sorting too.
QStringList Entries(const QListWidget* list) {
    QStringList entries;
    for (int row = 0; row < list->count(); ++row)
        entries << list->item(row)->text();
    return entries;
}

// The standing lies under a role of its own, apart from the title, and is read in the same row
// order as Entries.
QStringList Standings(const QListWidget* list) {
    QStringList standings;
    for (int row = 0; row < list->count(); ++row)
        standings << list->item(row)->data(kProjectStandingRole).toString();
    return standings;
}

// Rows as a run leaves them: the start link's status, and files with the given statuses.
void RunRows(const std::string& title, const char* startLink, const std::string& files) {
    // Has no WHERE, so each row of the project's link table gets this status.
    TestDb().Exec("UPDATE " + LinkTableName(title) + " SET Status = '" + startLink + "'");
    // IDs count from 1 and also make the names: "OFF" gives f1 with O, f2 with F and f3 with F.
    int id = 1;
    for (const char status : files) {
        TestDb().Exec("INSERT INTO " + FileTableName(title) + "(FileURL, Status, ID) VALUES('f" +
                      std::to_string(id) + "', '" + std::string(1, status) + "', " +
                      std::to_string(id) + ")");
        ++id;
    }
}

}  // namespace

class ListDialogsTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<TempDataDir> m_data;

    // Creates the projects in the order given. Tests pass unsorted titles such as b, a, c, so that
    // a sorted list can only come from the dialog.
    void CreateProjects(const QStringList& titles) {
        for (const QString& title : titles) {
            m_data->CreateTestProject(title.toStdString(), "http://127.0.0.1:1/",
                                      m_data->file(title.toStdString()));
        }
    }

  private Q_SLOTS:
    void init() { m_data = std::make_unique<TempDataDir>(); }
    void cleanup() { m_data.reset(); }

    void bothListsAreSortedAndSelectTheFirstTitle() {
        CreateProjects({"b", "a", "c"});
        OpenProjectDialog opening(m_data->workspace());
        QCOMPARE(opening.windowTitle(), QStringLiteral("Opening projects"));
        QCOMPARE(Entries(opening.List()), (QStringList{"a", "b", "c"}));
        QCOMPARE(opening.Title(), QStringLiteral("a"));
        ManageProjectsDialog managing(m_data->workspace());
        QCOMPARE(managing.windowTitle(), QStringLiteral("Managing projects"));
        QCOMPARE(Entries(managing.List()), (QStringList{"a", "b", "c"}));
        QCOMPARE(managing.Title(), QStringLiteral("a"));
    }

    // Each entry shows how far its project has come; the title stays the entry's text.
    void bothListsShowEachProjectsStanding() {
        CreateProjects({"done", "fresh", "halfway", "runs", "with failures"});
        // Three O files count as three files done; "fresh" gets no rows at all and so reads "never
        // run".
        RunRows("done", "O", "OOO");
        // Only the two O files are counted; the D rows make the project "paused" instead of
        // "done".
        RunRows("halfway", "O", "OODD");
        // One O and two F give "1 file(s), 2 failed"; a start link with F still reads "done".
        RunRows("with failures", "F", "OFF");
        RunRows("runs", "O", "OD");
        // By its rows alone this project would look paused, as "halfway" does. Being the current
        // project while the state is RUN_RUNNING is what makes it "running".
        m_data->workspace().currentProject.title = "runs";
        m_data->workspace().status().state = RUN_RUNNING;
        // In the order of the sorted titles, not in the order of the RunRows calls.
        const QStringList expected{"done, 3 file(s)", "never run", "paused, 2 file(s)",
                                   "running, 1 file(s)", "done, 1 file(s), 2 failed"};
        OpenProjectDialog opening(m_data->workspace());
        QCOMPARE(Entries(opening.List()),
                 (QStringList{"done", "fresh", "halfway", "runs", "with failures"}));
        QCOMPARE(Standings(opening.List()), expected);
        // The accessible text is the title, a comma and the standing; "done" comes twice because
        // the project itself is called that.
        QCOMPARE(opening.List()->item(0)->data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("done, done, 3 file(s)"));
        ManageProjectsDialog managing(m_data->workspace());
        QCOMPARE(Standings(managing.List()), expected);
        // The state was set by hand with no run behind it, so it is put back by hand too.
        m_data->workspace().status().state = RUN_NONE;
    }

    void openingTakesTheSelectionAndClosesOnDoubleClick() {
        CreateProjects({"b", "a"});
        OpenProjectDialog opening(m_data->workspace());
        opening.show();
        // The list needs to be laid out on screen before an entry's rectangle can be clicked.
        QVERIFY(QTest::qWaitForWindowExposed(&opening));
        opening.List()->setCurrentRow(1);
        QCOMPARE(opening.Title(), QStringLiteral("b"));
        // The rectangle is in viewport coordinates, so the clicks go to the viewport and not to
        // the list.
        const QRect entry = opening.List()->visualItemRect(opening.List()->item(1));
        QTest::mouseClick(opening.List()->viewport(), Qt::LeftButton, {}, entry.center());
        QTest::mouseDClick(opening.List()->viewport(), Qt::LeftButton, {}, entry.center());
        // The dialog was opened with show, not exec, so its outcome is read from result().
        QCOMPARE(opening.result(), int(QDialog::Accepted));
        QCOMPARE(opening.Title(), QStringLiteral("b"));
    }

    void aDoubleClickOnAnEmptyListDoesNotClose() {
        OpenProjectDialog opening(m_data->workspace());
        opening.show();
        QVERIFY(QTest::qWaitForWindowExposed(&opening));
        // There is no entry under this point, or anywhere else in the list; the dialog must stay
        // open.
        QTest::mouseDClick(opening.List()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(opening.isVisible());
        QCOMPARE(opening.Title(), QString());
    }

    void deleteSelectsTheEntryNowAtItsPlace_data() {
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("selected");
        QTest::newRow("first") << 0 << QStringList{"b", "c"} << "b";
        QTest::newRow("middle") << 1 << QStringList{"a", "c"} << "c";
        // Nothing is left at row 2 after this deletion, so the selection moves up to the new last
        // entry; in the rows above, the next entry slides into the freed place.
        QTest::newRow("last") << 2 << QStringList{"a", "b"} << "b";
    }

    void deleteSelectsTheEntryNowAtItsPlace() {
        QFETCH(int, deleted);
        QFETCH(QStringList, left);
        QFETCH(QString, selected);
        // Created out of order, while deleted counts rows of the sorted list: row 0 is "a", not
        // "b".
        CreateProjects({"b", "a", "c"});
        ManageProjectsDialog managing(m_data->workspace());
        managing.List()->setCurrentRow(deleted);
        // Taken before the click, because afterwards Title names the entry that moved up.
        const QString title = managing.Title();
        // This test sets no front end and no recorder; the click is expected to delete straight
        // away.
        QTest::mouseClick(managing.DeleteButton(), Qt::LeftButton);
        QCOMPARE(Entries(managing.List()), left);
        QCOMPARE(managing.Title(), selected);
        QCOMPARE(managing.List()->currentItem()->text(), selected);
        ProjectRecord gone;
        QVERIFY(!LoadProjectByTitle(TestStore(), gone, title.toStdString()));
        // One of three projects is gone from the database as well, not just from the list.
        QCOMPARE(MasterRowCount(TestDb()), kTemplateRowCount + 2);
    }

    // Delete asks first, naming the project; No keeps everything, Yes deletes and the focus
    // leaves the Delete button, so that another key press does not delete the next one.
    void deleteAsksFirst_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }

    void deleteAsksFirst() {
        QFETCH(bool, yes);
        CreateProjects({"a", "b"});
        // Must exist before the click: its hooks answer the question in place of a box that would
        // wait for a user.
        MessageRecorder messages;
        messages.AnswerQuestions(yes);
        // The question comes through the front end, so the desktop one is set for the length of
        // the key press.
        m_data->workspace().SetFrontEnd(&DesktopFrontEnd::Instance());
        ManageProjectsDialog managing(m_data->workspace());
        managing.show();
        QVERIFY(QTest::qWaitForWindowActive(&managing));
        managing.DeleteButton()->setFocus();
        // Space presses the focused button, the very key press that must not reach the next
        // project.
        QTest::keyClick(managing.DeleteButton(), Qt::Key_Space);
        // Taken off before the checks, since a failed check leaves the function at once.
        m_data->workspace().SetFrontEnd(nullptr);

        QCOMPARE(messages.Questions().size(), 1);
        // "a" is the first entry and so the selected one.
        QVERIFY(messages.Questions().front().contains(QStringLiteral("\"a\"")));
        QVERIFY(messages.Texts().isEmpty());
        QCOMPARE(Entries(managing.List()), yes ? QStringList{"b"} : (QStringList{"a", "b"}));
        QCOMPARE(MasterRowCount(TestDb()), kTemplateRowCount + (yes ? 1 : 2));
        // The focus may arrive only after further events, so this check keeps trying for a while.
        if (yes)
            QTRY_VERIFY(managing.List()->hasFocus());
    }

    void deletingTheOnlyProjectDisablesTheButtons() {
        CreateProjects({"only"});
        ManageProjectsDialog managing(m_data->workspace());
        QTest::mouseClick(managing.DeleteButton(), Qt::LeftButton);
        QCOMPARE(managing.List()->count(), 0);
        // With no entry selected there is nothing to act on, so all three buttons go off.
        QVERIFY(!managing.RunButton()->isEnabled());
        QVERIFY(!managing.DeleteButton()->isEnabled());
        QVERIFY(!managing.SettingsButton()->isEnabled());
        QCOMPARE(MasterRowCount(TestDb()), kTemplateRowCount);
    }

    // Another program runs a project on this database: the entry and the project stay.
    void deleteWhileAnotherProgramRunsKeepsTheEntry() {
        CreateProjects({"a", "b"});
        // Holding the lock file beside the database makes this test play the other program.
        QLockFile elsewhere(QString::fromStdString(m_data->database() + ".lock"));
        // A timeout of 0 means no waiting: the lock must be free now.
        QVERIFY(elsewhere.tryLock(0));
        // Questions are answered Yes by default, so what keeps the project is the lock and not the
        // answer.
        const MessageRecorder messages;
        m_data->workspace().SetFrontEnd(&DesktopFrontEnd::Instance());
        ManageProjectsDialog managing(m_data->workspace());
        QTest::mouseClick(managing.DeleteButton(), Qt::LeftButton);
        m_data->workspace().SetFrontEnd(nullptr);
        QCOMPARE(Entries(managing.List()), (QStringList{"a", "b"}));
        QCOMPARE(managing.Title(), QStringLiteral("a"));
        // Exactly one message tells the user why; the list, the selection and the database stay as
        // they were.
        QCOMPARE(messages.Messages().size(), size_t(1));
        QVERIFY(messages.Texts().front().contains(QStringLiteral("running in another program")));
        QCOMPARE(MasterRowCount(TestDb()), kTemplateRowCount + 2);
        elsewhere.unlock();
        // The same click now deletes "a", which shows that the lock alone stood in the way.
        QTest::mouseClick(managing.DeleteButton(), Qt::LeftButton);
        QCOMPARE(Entries(managing.List()), (QStringList{"b"}));
    }

    void theRunningProjectCanBeNeitherDeletedNorEdited() {
        CreateProjects({"p", "q"});
        m_data->workspace().currentProject.title = "p";
        // Only the state is set, no run is started; the dialog goes by the state and the current
        // title.
        m_data->workspace().status().state = RUN_RUNNING;
        ManageProjectsDialog managing(m_data->workspace());
        QCOMPARE(managing.Title(), QStringLiteral("p"));
        QVERIFY(!managing.DeleteButton()->isEnabled());
        QVERIFY(!managing.SettingsButton()->isEnabled());
        QVERIFY(!managing.RunButton()->isEnabled());
        managing.List()->setCurrentRow(1);
        QVERIFY(managing.DeleteButton()->isEnabled());
        QVERIFY(managing.SettingsButton()->isEnabled());
        // Run stays off for "q" although it can be edited and deleted: while one project runs,
        // another cannot be started.
        QVERIFY(!managing.RunButton()->isEnabled());
    }

    void aCurrentProjectThatWaitsCanBeManaged() {
        CreateProjects({"p"});
        // Unlike RUN_RUNNING, this state leaves all three buttons enabled.
        m_data->workspace().status().state = RUN_WAITING;
        ManageProjectsDialog managing(m_data->workspace());
        QVERIFY(managing.RunButton()->isEnabled());
        QVERIFY(managing.DeleteButton()->isEnabled());
        QVERIFY(managing.SettingsButton()->isEnabled());
    }

    void runAndQuitEndTheDialog() {
        CreateProjects({"p"});
        ManageProjectsDialog run(m_data->workspace());
        QTest::mouseClick(run.RunButton(), Qt::LeftButton);
        QCOMPARE(run.result(), int(QDialog::Accepted));
        // Run closes the dialog as accepted and leaves this flag, by which it can be told from a
        // plain close.
        QVERIFY(run.RunRequested());
        // A second dialog, so that the flag set by the first cannot show here.
        ManageProjectsDialog quit(m_data->workspace());
        quit.reject();
        QVERIFY(!quit.RunRequested());
    }
};

QTEST_MAIN(ListDialogsTest)
#include "control/Workspace.h"
#include "listdialogs_test.moc"
