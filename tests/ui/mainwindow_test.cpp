// The main window end to end against a loopback site: New with the sheet filled in, rows
// appearing, "Accomplished!", the done caption, the report, the run keys, Pause and close.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "UiTestSupport.h"
#include "control/RunControl.h"
#include "store/ProjectStore.h"
#include "support/TempDataDir.h"
#include "support/TestHttpServer.h"
#include "support/TestStore.h"
#include "ui/DownloadListView.h"
#include "ui/FileTypesPage.h"
#include "ui/GeneralPage.h"
#include "ui/MainWindow.h"
#include "ui/OpenProjectDialog.h"
#include "ui/ProjectSettingsDialog.h"

namespace {

// Runs whole projects through a real MainWindow against a loopback HTTP server. A project is made
// through the New sheet, worker threads fetch the pages and pictures, and the tests poll the
// caption, the list, the recorded message boxes and the workspace's run state while the event loop
// turns. Dialogs and questions would hold the test up, so the answer to each is prepared before
// the command that opens it is triggered. Each test has its own data directory, recorder and
// window, and the window is closed and destroyed before the other two.
constexpr int kRunTimeoutMs = 30000;
const QString kAccomplished = QStringLiteral("         Accomplished!         ");

// The body is 24 KB sent in pieces of 4 KB, so six pieces. A delay of 5 ms makes a picture take
// about 30 ms; a delay of 200 ms makes it take over a second, long enough to act in the middle of
// a run.
TestRoute Picture(int chunkDelayMs) {
    TestRoute route;
    route.contentType = "image/jpeg";
    route.body = std::string(24 * 1024, 'x');
    route.chunkDelayMs = chunkDelayMs;
    route.chunkSize = 4096;
    return route;
}

// Two pictures are on the start page and the third is on the linked page, so a count of three
// files shows that the link was followed.
void ServeSite(TestHttpServer& server, int chunkDelayMs) {
    server.Page("/",
                "<html><body><img src=\"a.jpg\"><img src=\"b.jpg\"><a "
                "href=\"next.html\">n</a></body></html>");
    server.Page("/next.html", "<html><body><img src=\"c.jpg\"></body></html>");
    for (const char* name : {"/a.jpg", "/b.jpg", "/c.jpg"})
        server.Route(name, Picture(chunkDelayMs));
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

  private:
    // Members are destroyed in reverse order, so the data directory outlives the window even
    // without cleanup().
    std::unique_ptr<TempDataDir> m_data;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<MessageRecorder> m_messages;

    // New through the menu, the sheet filled in as a user would.
    void CreateThroughTheSheet(const std::string& url, const QString& title) {
        const QString directory = QString::fromStdString(m_data->file("dl-" + title.toStdString()));
        // Has to be set up before the trigger below, which returns once the sheet has been closed;
        // the callback is what fills it in and accepts it.
        WhenModal<ProjectSettingsDialog>([url, title, directory](ProjectSettingsDialog* sheet) {
            sheet->General()->StartUrlEdit()->setText(QString::fromStdString(url));
            sheet->General()->DirectoryEdit()->setText(directory);
            sheet->General()->TitleEdit()->setText(title);
            sheet->FileType()->MinTicked()->setChecked(false);
            sheet->accept();
        });
        m_window->Action(ID_PROJECT_NEW)->trigger();
    }
    // The finish boxes: "Accomplished!" on the first line, the counts below it.
    QStringList AccomplishedTexts() const {
        QStringList texts;
        for (const ShownMessage& message : m_messages->Messages()) {
            // The line break belongs to the match: a box with the banner but no counts below it is
            // not taken for a finish box. The caption has to fit as well.
            if (message.text.startsWith(kAccomplished + QLatin1Char('\n')) &&
                message.caption == QStringLiteral("1st Fennwick"))
                texts << message.text;
        }
        return texts;
    }
    int AccomplishedCount() const { return static_cast<int>(AccomplishedTexts().size()); }

  private Q_SLOTS:
    // Runs once before the first init(), so the setting is in the environment before a window or a
    // run exists.
    void initTestCase() { setenv("FENNWICK_TIMER_SCALE", "0.05", 1); }
    void init() {
        m_data = std::make_unique<TempDataDir>();
        // Created before the window and released after it, so that messages shown while the window
        // opens or closes are recorded too.
        m_messages = std::make_unique<MessageRecorder>();
        m_window = std::make_unique<MainWindow>(m_data->workspace());
        m_window->show();
        // Key presses reach the shortcuts of an active window, so the tests that type keys depend
        // on this wait.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    void cleanup() {
        m_window->close();
        m_window.reset();
        m_messages.reset();
        m_data.reset();
    }

    void aNewProjectRunsToItsEnd() {
        TestHttpServer server;
        ServeSite(server, 5);
        // The list is emptied when the project is done, so its final row count cannot show that
        // rows ever appeared. The insertions are added up instead: rows 0 to 2 inserted at once
        // count as 3.
        int rowsShown = 0;
        connect(&m_window->View()->Rows(), &QAbstractItemModel::rowsInserted, this,
                [&rowsShown](const QModelIndex&, int first, int last) {
                    rowsShown += last - first + 1;
                });

        CreateThroughTheSheet(server.Url("/"), QStringLiteral("site"));
        // Compared without waiting: the run has to be announced by the time the New command
        // returns.
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Project site is running"));
        QTRY_COMPARE_WITH_TIMEOUT(m_window->windowTitle(), QStringLiteral("Project site is done"),
                                  kRunTimeoutMs);

        QVERIFY(rowsShown > 0);
        QCOMPARE(m_window->View()->Rows().rowCount(), 0);
        // The count is 3 for the three pictures; the two HTML pages are not counted as files.
        QCOMPARE(AccomplishedTexts(),
                 QStringList{kAccomplished + QStringLiteral("\n3 file(s) downloaded, 0 failed.")});
        QCOMPARE(m_data->workspace().status().state.load(), int(RUN_DONE));
        QCOMPARE(m_data->workspace().status().downloaded.load(), 3);
        const std::string downloads = m_data->file("dl-site");
        // Exactly three directory entries, so nothing but the pictures may be left behind there.
        QCOMPARE(std::distance(std::filesystem::directory_iterator(downloads), {}), 3);

        m_window->RefreshCommandStates();
        QVERIFY(m_window->Action(ID_TOOL_REPORT)->isEnabled());
        QVERIFY(!m_window->Action(ID_PROJECT_RUN)->isEnabled());
        const QString report = QString::fromStdString(m_data->file("report"));
        // Proposed: a file named after the project, beside its downloads.
        const QString proposed = QString::fromStdString(downloads + "/site.txt");
        // The hook stands in for the save dialog and hands out the report path just when the
        // title, the suffix and the proposed path all match. It captures copies, so it stays
        // usable after this test's local variables are gone.
        TestHooks().saveFile = [report, proposed](const FileDialogRequest& request) {
            return request.title == QStringLiteral("Save Report As") &&
                           request.defaultSuffix == "txt" && request.directory == proposed
                       ? report
                       : QString();
        };
        m_window->Action(ID_TOOL_REPORT)->trigger();
        QFile file(report);
        // Opened without text mode, so the "\r\n" line ends are compared as they were written.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.startsWith("project   title: site\r\n\r\nStatus    File URL\r\n\r\n"));
        QVERIFY(text.contains("3 file(s) downloaded successfully\r\n"));
    }

    // The box says what failed: here a picture and the page that was to hold another.
    void theFinishBoxCountsWhatFailed() {
        TestHttpServer server;
        ServeSite(server, 0);
        TestRoute missing;
        missing.status = 404;
        // Routes set after ServeSite() take the place of its own for the same path. With b.jpg and
        // next.html failing, just a.jpg arrives. c.jpg is never discovered, so it does not count
        // as failed: one file, one failure, one page.
        server.Route("/b.jpg", missing);
        TestRoute unavailable;
        unavailable.status = 503;
        server.Route("/next.html", unavailable);
        CreateThroughTheSheet(server.Url("/"), QStringLiteral("holes"));
        QTRY_COMPARE_WITH_TIMEOUT(m_window->windowTitle(), QStringLiteral("Project holes is done"),
                                  kRunTimeoutMs);
        QCOMPARE(AccomplishedTexts(),
                 QStringList{kAccomplished + QStringLiteral("\n1 file(s) downloaded, 1 failed.\n"
                                                            "1 page(s) could not be loaded.")});
    }

    // The caption and the box both say that the start page failed, and why.
    void theFinishBoxAndTheCaptionSayWhenTheStartPageFailed_data() {
        QTest::addColumn<QString>("path");  // "" for a refused connection
        QTest::addColumn<QString>("reason");
        QTest::newRow("refused") << QString() << QStringLiteral("connection refused");
        // No route is set for this path, so the 404 comes from the server's answer to an unknown
        // page.
        QTest::newRow("404") << QStringLiteral("/nothere.html") << QStringLiteral("404");
        QTest::newRow("503") << QStringLiteral("/busy.html") << QStringLiteral("503");
    }
    void theFinishBoxAndTheCaptionSayWhenTheStartPageFailed() {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        TestHttpServer server;
        TestRoute busy;
        busy.status = 503;
        server.Route("/busy.html", busy);
        // Nothing is expected to listen on port 1, so the connection is refused without a server
        // being involved.
        const std::string url =
            path.isEmpty() ? std::string("http://127.0.0.1:1/") : server.Url(path.toStdString());
        CreateThroughTheSheet(url, QStringLiteral("failing"));
        QTRY_VERIFY_WITH_TIMEOUT(AccomplishedCount() == 1, kRunTimeoutMs);
        // A failed start page is reported on a line of its own and appears neither among the
        // failed files nor as a page that could not be loaded.
        QCOMPARE(AccomplishedTexts(),
                 QStringList{kAccomplished +
                             QStringLiteral("\n0 file(s) downloaded, 0 failed.\n"
                                            "The start page could not be loaded (") +
                             reason + QStringLiteral(").")});
        // Polled separately from the box, so the test does not depend on which of the two appears
        // first.
        QTRY_COMPARE_WITH_TIMEOUT(
            m_window->windowTitle(),
            QStringLiteral("Project failing is done: its start page could not be loaded (") +
                reason + QLatin1Char(')'),
            kRunTimeoutMs);
    }

    void ctrlRRunsAnOpenedProjectAndCtrlSDoesNothing() {
        TestHttpServer server;
        ServeSite(server, 0);
        CreateThroughTheSheet(server.Url("/"), QStringLiteral("keys"));
        QTRY_COMPARE_WITH_TIMEOUT(m_window->windowTitle(), QStringLiteral("Project keys is done"),
                                  kRunTimeoutMs);

        // Accepts the dialog without choosing, so the project just created has to be selected
        // already.
        WhenModal<OpenProjectDialog>([](OpenProjectDialog* dialog) { dialog->accept(); });
        m_window->Action(ID_PROJECT_OPEN)->trigger();
        // Opening a finished project puts it back to waiting and does not start it.
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Project keys is waiting"));
        QCOMPARE(m_data->workspace().status().state.load(), int(RUN_WAITING));

        // The dialog had taken the focus. The window must be active again, or Ctrl+S would seem to
        // do nothing for the wrong reason and Ctrl+R would not arrive.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(m_data->workspace().status().state.load(), int(RUN_WAITING));

        QTest::keyClick(m_window.get(), Qt::Key_R, Qt::ControlModifier);
        // Asks just that the waiting state was left, so a run that moves on quickly passes too.
        QVERIFY(m_data->workspace().status().state.load() != RUN_WAITING);
        QTRY_COMPARE_WITH_TIMEOUT(m_window->windowTitle(), QStringLiteral("Project keys is done"),
                                  kRunTimeoutMs);
        // One box for the first run and one for the run started by the key.
        QCOMPARE(AccomplishedCount(), 2);
    }

    // Walks the one table of commands: every key is shown in its menu item and triggers that
    // command, and none is a key of text editing.
    void everyShownKeyTriggersItsCommand() {
        m_data->CreateTestProject("keys", "http://127.0.0.1:1/", m_data->file("keys"));
        // The usual editing keys are listed by hand as well, because the bindings Qt reports for
        // the standard keys below depend on the platform.
        QList<QKeySequence> editing = {
            QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_C),
            QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_V),
            QKeySequence(Qt::CTRL | Qt::Key_A)};
        for (const auto key : {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Cut,
                               QKeySequence::Copy, QKeySequence::Paste, QKeySequence::SelectAll,
                               QKeySequence::Delete, QKeySequence::Backspace,
                               QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord})
            editing << QKeySequence::keyBindings(key);
        QList<QAction*> inMenus;
        for (QMenu* menu : m_window->menuBar()->findChildren<QMenu*>())
            inMenus << menu->actions();
        int keyed = 0;
        for (const CommandEntry& entry : kCommandTable) {
            QAction* action = m_window->Action(entry.id);
            QVERIFY2(inMenus.contains(action), entry.text);
            const qsizetype tab = action->text().indexOf(QLatin1Char('\t'));
            // A default key combination marks a command without a key, and its menu text must then
            // have no tab.
            if (entry.key == QKeyCombination()) {
                QCOMPARE(tab, qsizetype(-1));
                continue;
            }
            ++keyed;
            const QKeySequence key(entry.key);
            QVERIFY2(!editing.contains(key), entry.text);
            QCOMPARE(
                QKeySequence::fromString(action->text().mid(tab + 1), QKeySequence::NativeText),
                key);
            // Only the key's way to the command is tried: the command itself does nothing here.
            m_data->workspace().status().state =
                entry.id == ID_PROJECT_PAUSE ? RUN_RUNNING : RUN_WAITING;
            // Cuts the action off from its handlers, so no dialog opens and the window does not
            // close. The spy must be created after this line, since the disconnect would remove it
            // too.
            QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
            QSignalSpy triggered(action, &QAction::triggered);
            QTest::keyClick(m_window.get(), key[0].key(), key[0].keyboardModifiers());
            // Exactly one: none would mean the key is not bound or is ambiguous, two that it is
            // bound twice.
            QVERIFY2(triggered.count() == 1, entry.text);
        }
        // Guards against a table that has lost its keys, where the loop would pass without
        // pressing one.
        QVERIFY(keyed >= 7);
        QCOMPARE(m_window->Action(ID_TOOL_COMPACT)->text(), QStringLiteral("&Compact Data"));
        // The state was set by hand with no run behind it, so it is put back before cleanup()
        // closes the window.
        m_data->workspace().status().state = RUN_NONE;
    }

    // Delete asks first, naming the project: No keeps it, Yes deletes it.
    void deleteAsksNamingTheProject() {
        m_data->CreateTestProject("asked", "http://127.0.0.1:1/", m_data->file("asked"));
        m_data->workspace().status().state = RUN_WAITING;
        // The project was not opened through the window, so the caption is set by hand to give the
        // checks below something to compare.
        m_window->setWindowTitle(QStringLiteral("Project asked is waiting"));
        m_messages->AnswerQuestions(false);
        // Triggering a disabled action does nothing, so Delete has to be enabled for the waiting
        // state first.
        m_window->RefreshCommandStates();
        m_window->Action(ID_PROJECT_DELETE)->trigger();
        QCOMPARE(m_messages->Questions().size(), 1);
        QVERIFY(m_messages->Questions().front().contains(QStringLiteral("\"asked\"")));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Project asked is waiting"));
        QCOMPARE(m_data->workspace().status().state.load(), int(RUN_WAITING));
        // The table holds the template rows besides the projects, so one project more means it was
        // kept.
        QCOMPARE(MasterRowCount(TestDb()), kTemplateRowCount + 1);

        m_messages->AnswerQuestions(true);
        m_window->RefreshCommandStates();
        m_window->Action(ID_PROJECT_DELETE)->trigger();
        // The recorder keeps the earlier question, so the total is two.
        QCOMPARE(m_messages->Questions().size(), 2);
        QCOMPARE(m_window->windowTitle(), QStringLiteral("No project"));
        QCOMPARE(MasterRowCount(TestDb()), kTemplateRowCount);
    }

    void pauseEmptiesTheListAndClosingStopsTheRun() {
        TestHttpServer server;
        // The slow pictures keep the run going while the test pauses it and later closes the
        // window.
        ServeSite(server, 200);
        CreateThroughTheSheet(server.Url("/"), QStringLiteral("slow"));
        QTRY_VERIFY_WITH_TIMEOUT(m_window->View()->Rows().rowCount() > 0, kRunTimeoutMs);

        m_window->Action(ID_PROJECT_PAUSE)->trigger();
        // Pausing returns before the worker threads have stopped, so the test waits for the stop
        // to finish before it looks at the caption and the list.
        QTRY_VERIFY_WITH_TIMEOUT(!ControlBusy(m_data->workspace()),
                                 kRunTimeoutMs);  // the stop is over
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Project slow is paused"));
        QCOMPARE(m_window->View()->Rows().rowCount(), 0);
        // Lets notices that were posted before the stop arrive late; they must not bring rows
        // back.
        QCoreApplication::processEvents();
        QCOMPARE(m_window->View()->Rows().rowCount(), 0);

        QTRY_VERIFY(m_window->Action(ID_PROJECT_RUN)->isEnabled());
        m_window->Action(ID_PROJECT_RUN)->trigger();
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Project slow is running"));
        QTRY_VERIFY_WITH_TIMEOUT(m_window->View()->Rows().rowCount() > 0, kRunTimeoutMs);
        QVERIFY(m_window->isVisible());
        m_window->close();  // closes once the run's threads have ended
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), kRunTimeoutMs);
        // cleanup() destroys the workspace next, so no run thread may still be using it once the
        // window has closed.
        QVERIFY(!RunThreadsAlive(m_data->workspace()));
        // Neither a pause nor a close in the middle of a run counts as finishing, so no box may
        // appear.
        QCOMPARE(AccomplishedCount(), 0);
    }
};

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
