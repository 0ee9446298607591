// Start-up of the desktop program: a first start creates the database and opens the main
// window on "No project"; a missing "Path" ends the program with one line and no file.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

#include "app/DesktopApp.h"
#include "store/ProjectStore.h"
#include "support/TempDataDir.h"
#include "ui/MainWindow.h"

class AppTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_state;

  private Q_SLOTS:
    // The program keeps its window's state; here not in the user's own file.
    void initTestCase() {
        QVERIFY(m_state.isValid());
        // Set once before the first test function, so it is in place before a DesktopApp exists.
        qputenv("XDG_STATE_HOME", m_state.path().toLocal8Bit());
    }

    void aFirstStartCreatesTheDatabaseAndShowsNoProject() {
        // With false there is no database yet, as the next check confirms, so the file found after
        // Start is Start's own work.
        TempDataDir data(false);
        QVERIFY(!std::filesystem::exists(data.database()));
        DesktopApp app;
        QVERIFY(app.Start());
        QVERIFY(std::filesystem::exists(data.database()));
        // Just the template rows: a first start adds no project of its own.
        QCOMPARE(MasterRowCount(app.workspace().db()), kTemplateRowCount);
        QCOMPARE(app.Window()->windowTitle(), QStringLiteral("No project"));
        QVERIFY(app.Window()->isVisible());
        QCOMPARE(app.Finish(0), 0);
    }

    void aMissingPathEndsTheProgramWithoutAWindowOrAFile() {
        QTemporaryDir config;
        QTemporaryDir work;
        QVERIFY(config.isValid() && work.isValid());
        // Run as a child process, because its exit code and its error output are what is checked.
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // An empty configuration directory, so no "Path" can be found there.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        // HOME is also the working directory below, so one listing at the end covers both places.
        environment.insert(QStringLiteral("HOME"), work.path());
        // Lets the program start on a machine without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(work.path());
        program.start(QStringLiteral(FENNWICK_GUI_PATH), {});
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        // Keeps only the lines that name "Path"; other output on stderr does not fail the test.
        const QStringList lines = QString::fromLocal8Bit(program.readAllStandardError())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                      .filter(QStringLiteral("\"Path\""));
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.front().contains(QStringLiteral("[Settings]")));
        // Hidden entries count as well, so even a dot file left behind fails the test.
        QCOMPARE(QDir(work.path())
                     .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden)
                     .size(),
                 0);
    }
};

QTEST_MAIN(AppTest)
#include "app_test.moc"
