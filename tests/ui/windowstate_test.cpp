// The program's state file: the window's layout and the last project survive a restart; a
// corrupt, missing or unwritable file starts the program as a first start does; the last
// project comes back opened, not running; a first start places the window sensibly.
#include <QFile>
#include <QHeaderView>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "app/DesktopApp.h"
#include "app/WindowStateFile.h"
#include "run/RunStatus.h"
#include "support/TempDataDir.h"
#include "ui/DownloadListView.h"
#include "ui/MainWindow.h"

namespace {

// Tests remembered window state from the file up to the whole program. The lower tests write and
// read a WindowState directly or place a MainWindow by a WindowLayout; the upper ones put a state
// file in place, start a DesktopApp on it, call Finish() and read the file again. One temporary
// directory serves the whole class, so cleanup() removes the state file after each test to keep
// the next one from inheriting it. The directories above that file may be missing, and tests that
// write raw bytes create them first.
QString StatePath(const QTemporaryDir& dir) {
    return dir.filePath(QStringLiteral("state/fennwick/window-state.conf"));
}

// The directory must already exist, since opening a QFile creates none. The file is closed on
// return, so a reader sees the bytes at once. A failed open marks the test as failed but leaves
// just this helper, not its caller.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

class WindowStateTest : public QObject {
    Q_OBJECT

  private:
    // Shared by the test functions, and deleted with its contents when the test object goes.
    QTemporaryDir m_dir;

  private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Nothing here may reach the user's own state file.
        qputenv("XDG_STATE_HOME", m_dir.filePath(QStringLiteral("xdg")).toLocal8Bit());
    }
    // Runs after table rows too. Tests that wrote no state file are fine, as the result of the
    // removal is ignored.
    void cleanup() { QFile::remove(StatePath(m_dir)); }

    void theFileLiesUnderTheStateHome_data() {
        QTest::addColumn<QByteArray>("stateHome");
        QTest::addColumn<QString>("path");
        const QString home = QDir::homePath();
        QTest::newRow("set") << QByteArray("/x/state") << "/x/state/fennwick/window-state.conf";
        QTest::newRow("unset") << QByteArray() << home + "/.local/state/fennwick/window-state.conf";
        // A relative value counts as if the variable were not set, so the path falls back to the
        // one under the home directory.
        QTest::newRow("relative") << QByteArray("x/state")
                                  << home + "/.local/state/fennwick/window-state.conf";
    }

    void theFileLiesUnderTheStateHome() {
        QFETCH(QByteArray, stateHome);
        QFETCH(QString, path);
        const QByteArray kept = qgetenv("XDG_STATE_HOME");
        // An empty cell stands for the unset variable, which is not the same to the environment as
        // one set to an empty text.
        if (stateHome.isEmpty())
            qunsetenv("XDG_STATE_HOME");
        else
            qputenv("XDG_STATE_HOME", stateHome);
        const QString found = WindowStateFilePath();
        // Restored before the comparison: a failing QCOMPARE returns at once and would leave the
        // changed variable to the tests that follow.
        qputenv("XDG_STATE_HOME", kept);
        QCOMPARE(found, path);
    }

    void aStateComesBackAsItWasWritten() {
        // The length is given because the bytes hold a zero, at which a plain C string would end:
        // 3 bytes and the 8 letters of "geometry" make 11. The project name has brackets, a
        // semicolon, quotes, an equals sign and non-ASCII letters, which a key=value file must
        // escape to get back unchanged.
        const WindowState state{{QByteArray("\x01\x00\xffgeometry", 11), {90, 120, 300}},
                                QStringLiteral("pictures [2]; \"Ünïcode\"=x")};
        QVERIFY(WriteWindowState(StatePath(m_dir), state));
        QCOMPARE(ReadWindowState(StatePath(m_dir)), state);
    }

    void aBrokenFileGivesNothingToRestore_data() {
        QTest::addColumn<QByteArray>("contents");
        static constexpr char kJunk[] = "\x00\xff\xfe[[[\x01=\x02\n";
        // The junk begins with a zero byte, so its size is taken from the array, less the
        // terminating zero.
        QTest::newRow("binary junk") << QByteArray(kJunk, sizeof kJunk - 1);
        // Well-formed lines with unusable values. The 3 in the list of widths is not kept on its
        // own: the layout comes back as the default one.
        QTest::newRow("wrong types")
            << QByteArray("[window]\ngeometry=plain text\ncolumnWidths=wide, 3\n");
        QTest::newRow("empty") << QByteArray();
    }

    void aBrokenFileGivesNothingToRestore() {
        QFETCH(QByteArray, contents);
        // The state file's directory may not exist yet, and WriteBytes() does not create it.
        QVERIFY(QDir().mkpath(QFileInfo(StatePath(m_dir)).absolutePath()));
        WriteBytes(StatePath(m_dir), contents);
        const WindowState state = ReadWindowState(StatePath(m_dir));
        QCOMPARE(state.layout, WindowLayout{});
    }

    void aMissingOrUnwritableFileIsNoFailure() {
        QCOMPARE(ReadWindowState(m_dir.filePath(QStringLiteral("none/at/all.conf"))),
                 WindowState{});
        // A file where its directory should be: nothing can be written there.
        WriteBytes(m_dir.filePath(QStringLiteral("blocked")), "x");
        // The failure must come back as false, so that a caller can carry on without a saved
        // state.
        QVERIFY(!WriteWindowState(m_dir.filePath(QStringLiteral("blocked/fennwick/s.conf")),
                                  WindowState{{}, QStringLiteral("p")}));
    }

    void theLayoutOfTheWindowComesBack() {
        TempDataDir data;
        WindowLayout layout;
        {
            MainWindow window(data.workspace());
            window.ShowWithLayout({});
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // With an empty layout the window opens maximised, so it has to be made normal before
            // a size of its own can be set.
            window.showNormal();
            window.setGeometry(QRect(40, 50, 700, 500));
            window.View()->setColumnWidth(2, 140);
            window.View()->setColumnWidth(3, 300);
            // Taken while the window is still alive; the end of the block destroys it, so the
            // second window can learn the layout from this copy alone.
            layout = window.Layout();
        }
        // The list starts at column 1: the untouched 100 belongs to it, and 140 and 300 to columns
        // 2 and 3, set above.
        QCOMPARE(layout.columnWidths, (QList<int>{100, 140, 300}));
        MainWindow again(data.workspace());
        again.ShowWithLayout(layout);
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        // Just the size is compared, as the position of a window may be decided by the window
        // system.
        QCOMPARE(again.geometry().size(), QSize(700, 500));
        QCOMPARE(again.View()->ColumnWidths(), (QList<int>{100, 140, 300}));
    }

    void unusableColumnWidthsAreLeftAlone() {
        TempDataDir data;
        MainWindow window(data.workspace());
        // Zero, a negative and a far too large width are each skipped, so the three columns keep
        // their starting widths of 100, 100 and 250.
        window.View()->RestoreColumnWidths({0, -5, 1000000});
        QCOMPARE(window.View()->ColumnWidths(), (QList<int>{100, 100, 250}));
        // A list shorter than the columns changes the ones it covers and leaves the others.
        window.View()->RestoreColumnWidths({130});
        QCOMPARE(window.View()->ColumnWidths(), (QList<int>{130, 100, 250}));
    }

    void aFirstStartIsCentredAndLargeEnough_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("placed");
        // Three quarters of the screen each way: 1920 gives 1440 and 1080 gives 810. Half of what
        // is left over is the offset, 240 and 135.
        QTest::newRow("full HD") << QRect(0, 0, 1920, 1080) << QRect(240, 135, 1440, 810);
        // Three quarters would be 768 x 576, so both sides are raised to the minimum. Centring
        // gives (1024 - 900) / 2 = 62 and (768 - 600) / 2 = 84.
        QTest::newRow("small screen, at least 900 x 600")
            << QRect(0, 0, 1024, 768) << QRect(62, 84, 900, 600);
        // The height is 994 * 3 / 4 = 745.5, rounded to 746. The top is 124 from centring plus the
        // 30 at which the available area starts, 154 in total.
        QTest::newRow("a panel on top") << QRect(0, 30, 1280, 994) << QRect(160, 154, 960, 746);
        // The minimum gives way to the screen: the window fills the available area and does not
        // reach beyond it.
        QTest::newRow("smaller than 900 x 600") << QRect(0, 0, 800, 480) << QRect(0, 0, 800, 480);
    }

    void aFirstStartIsCentredAndLargeEnough() {
        QFETCH(QRect, available);
        QFETCH(QRect, placed);
        QCOMPARE(FirstStartGeometry(available), placed);
    }

    // Nothing remembered: the window is maximised over its first-start place, which it keeps
    // where nothing maximises it.
    void withoutAStateTheWindowTakesItsFirstStartPlace() {
        TempDataDir data;
        MainWindow window(data.workspace());
        window.ShowWithLayout({});
        QVERIFY(window.isMaximized());
        window.showNormal();
        QCOMPARE(window.geometry(), FirstStartGeometry(window.screen()->availableGeometry()));
    }

    void theLastProjectIsOpenedAgainButNotRun() {
        TempDataDir data(false);
        QVERIFY(data.StartStore());
        data.CreateTestProject("kept", "http://127.0.0.1:1/", data.file("kept"));
        // The project is stored and the store stopped before the app starts, so the app finds
        // things as they are after a restart.
        data.StopStore();
        const QString path = StatePath(m_dir);
        QVERIFY(WriteWindowState(path, WindowState{{}, QStringLiteral("kept")}));
        {
            DesktopApp app(path);
            QVERIFY(app.Start());
            QCOMPARE(app.Window()->windowTitle(), QStringLiteral("Project kept is waiting"));
            // Waiting, not running: opening the remembered project must not start its downloads.
            QCOMPARE(app.workspace().status().state.load(), int(RUN_WAITING));
            QCOMPARE(app.workspace().currentProject.title, std::string("kept"));
            // Finish() hands back the exit code it was given. The state file is read after this
            // block, once the app is gone.
            QCOMPARE(app.Finish(0), 0);
        }
        QCOMPARE(ReadWindowState(path).lastProject, QStringLiteral("kept"));
        // The file was written above with an empty layout, so a geometry in it now must have come
        // from the app.
        QVERIFY(!ReadWindowState(path).layout.geometry.isEmpty());
    }

    void aLastProjectThatIsGoneOpensNothing() {
        TempDataDir data(false);
        const QString path = StatePath(m_dir);
        QVERIFY(WriteWindowState(path, WindowState{{}, QStringLiteral("gone")}));
        DesktopApp app(path);
        QVERIFY(app.Start());
        QCOMPARE(app.Window()->windowTitle(), QStringLiteral("No project"));
        QCOMPARE(app.workspace().status().state.load(), int(RUN_NONE));
        QCOMPARE(app.Finish(0), 0);
        // The name that led nowhere is gone from the file once Finish() returns, so the next start
        // does not look for it again.
        QCOMPARE(ReadWindowState(path).lastProject, QString());
    }

    void aCorruptStateFileStartsAsAFirstStart() {
        TempDataDir data(false);
        const QString path = StatePath(m_dir);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        // Stray bytes stand before the section header and the geometry is no valid value. As with
        // the junk above, the size comes from the array because the text starts with a zero byte.
        static constexpr char kCorrupt[] = "\x00\x01[window]\ngeometry=@ByteArray(zz)\n\xff";
        WriteBytes(path, QByteArray(kCorrupt, sizeof kCorrupt - 1));
        DesktopApp app(path);
        QVERIFY(app.Start());
        QVERIFY(app.Window()->isVisible());
        QCOMPARE(app.Window()->windowTitle(), QStringLiteral("No project"));
        QCOMPARE(app.Finish(0), 0);
    }
};

QTEST_MAIN(WindowStateTest)
#include "windowstate_test.moc"
