// The status bar's crawl and speed panes, from a status the test sets: pages in work and
// walked, the bytes so far, the speed and the time left of the whole run.
#include <QLabel>
#include <QLocale>
#include <QtTest>

#include <chrono>
#include <memory>

#include "run/RunStatus.h"
#include "run/SlotTable.h"
#include "support/TempDataDir.h"
#include "ui/MainWindow.h"
#include "ui/RunSpeedMeter.h"

namespace {

using namespace std::chrono_literals;
using Clock = RunSpeedMeter::Clock;

// Checks in two layers how samples of a run turn into status text. The table rows hand a bare
// RunSpeedMeter samples with made-up times, so no test waits for real seconds; the later tests
// change a workspace's RunStatus and read the panes of a MainWindow built on it. Two builders make
// the samples: one for a run that still has a page in work, one for a run with nothing but its
// slots left. Labels follow the status through the event loop, so they are polled, while the text
// methods are compared at once.
struct Step {
    // Seconds since the start of the row, not since the step before: 0, 2, 4 means two seconds
    // between samples.
    int second;
    RunSample sample;
};

// A page stays in work unless the caller says otherwise, so rows built with the default have their
// time left judged by how fast the queue shrinks.
RunSample Bytes(std::uint64_t bytes, int queued, int pagesInWork = 1) {
    RunSample sample;
    sample.bytes = bytes;
    sample.queued = queued;
    sample.pagesInWork = pagesInWork;
    return sample;
}

// With no page in work and as many queued items as running slots, the slots' remaining bytes can
// give the time left. Pass nullopt for left when a slot's size is unknown.
RunSample SlotsOnly(std::uint64_t bytes, int queued, int running,
                    std::optional<std::uint64_t> left) {
    RunSample sample = Bytes(bytes, queued, 0);
    sample.slotsRunning = running;
    sample.slotBytesLeft = left;
    return sample;
}

// Searches the window's labels at any depth for exactly this text. It tells neither which pane
// holds the text nor whether the label is visible.
bool ShowsPane(const MainWindow& window, const QString& text) {
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text() == text)
            return true;
    }
    return false;
}

}  // namespace

// The test table stores its cells by meta-type, so the vector has to be declared as one, and the
// macro belongs at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(std::vector<Step>)

class StatusPanesTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // The expected texts hold a decimal point and a thousands comma, as in "1,000.0 KB", which
    // another default locale would write differently.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void theMeterGivesSpeedAndTimeLeft_data() {
        QTest::addColumn<std::vector<Step>>("steps");
        QTest::addColumn<QString>("text");
        // One sample has no earlier one to compare with, so the text has neither a speed nor a
        // time.
        QTest::newRow("first sample")
            << std::vector<Step>{{0, Bytes(2048, 10)}} << "2.0 KB so far, time left unknown";
        // 1 MB in 4 s; the queue went from 40 to 32 items: 2 a second, 16 s for the rest.
        QTest::newRow("the queue shrinks") << std::vector<Step>{{0, Bytes(0, 40)},
                                                                {2, Bytes(512 * 1024, 36)},
                                                                {4, Bytes(1024 * 1024, 32)}}
                                           << "1.0 MB so far, 256.0 KB/s, 0:16 left";
        // 4096 bytes in 4 s give 1.0 KB/s, but the queue grew from 40 to 55, so no rate of
        // shrinking exists to divide by.
        QTest::newRow("the crawl finds more than is downloaded")
            << std::vector<Step>{{0, Bytes(0, 40)}, {4, Bytes(4096, 55)}}
            << "4.0 KB so far, 1.0 KB/s, time left unknown";
        // Only the two files in the slots are left: 3 MB at 100 KB/s.
        QTest::newRow("the slots' bytes decide at the end")
            << std::vector<Step>{{0, SlotsOnly(0, 2, 2, 3072 * 1024)},
                                 {10, SlotsOnly(1000 * 1024, 2, 2, 3072 * 1024)}}
            << "1,000.0 KB so far, 100.0 KB/s, 0:31 left";
        // The queue fell from 4 to 2 in 10 s, which is 0.2 items a second, so the remaining 2 take
        // 10 s.
        QTest::newRow("a slot of unknown size falls back on the queue")
            << std::vector<Step>{{0, SlotsOnly(0, 4, 2, std::nullopt)},
                                 {10, SlotsOnly(10240, 2, 2, std::nullopt)}}
            << "10.0 KB so far, 1.0 KB/s, 0:10 left";
        // 1024 bytes in 10 s are 102.4 a second, shown as 102. The queue loses one item a second,
        // so 3990 items take 3990 s, or 1:06:30.
        QTest::newRow("an hour and more")
            << std::vector<Step>{{0, Bytes(0, 4000)}, {10, Bytes(1024, 3990)}}
            << "1.0 KB so far, 102 bytes/s, 1:06:30 left";
        // An empty queue with no page in work drops the time from the text altogether, instead of
        // showing it as unknown or as zero.
        QTest::newRow("nothing is left")
            << std::vector<Step>{{0, Bytes(0, 3)}, {4, Bytes(4096, 0, 0)}}
            << "4.0 KB so far, 1.0 KB/s";
        // The byte count falls from 9000 to 100, which cannot happen within one run. The meter
        // must forget the earlier samples, so the text is that of a first sample again.
        QTest::newRow("a new run starts from zero")
            << std::vector<Step>{{0, Bytes(5000, 9)}, {5, Bytes(9000, 5)}, {6, Bytes(100, 30)}}
            << "100 bytes so far, time left unknown";
    }

    void theMeterGivesSpeedAndTimeLeft() {
        QFETCH(std::vector<Step>, steps);
        QFETCH(QString, text);
        RunSpeedMeter meter;
        const Clock::time_point start{};
        for (const Step& step : steps)
            meter.Add(start + std::chrono::seconds(step.second), step.sample);
        QCOMPARE(meter.Text(), text);
    }

    // The speed is taken over the last seconds, not over the whole run.
    void theSpeedFollowsTheLastSeconds() {
        // At 120 s the average over the whole run would still be 60 MB / 120 s = 0.5 MB/s. A
        // result of 0 shows that the growth of the first minute has left the meter's window.
        RunSpeedMeter meter;
        const Clock::time_point start{};
        meter.Add(start, Bytes(0, 10));
        meter.Add(start + 60s, Bytes(60 * 1024 * 1024, 10));  // 1 MB/s for a minute
        for (int second = 61; second <= 120; ++second)
            meter.Add(start + std::chrono::seconds(second), Bytes(60 * 1024 * 1024, 10));
        // The fallback of -1 keeps a missing speed apart from a measured speed of zero; just the
        // latter passes.
        QCOMPARE(meter.BytesPerSecond().value_or(-1), 0.0);
    }

    void thePanesShowTheCrawlAndTheSpeedOfTheStatus() {
        TempDataDir data;
        RunStatus& status = data.workspace().status();
        MainWindow window(data.workspace());
        status.pagesInWork = 1;
        status.pagesWalked = 14;
        QCOMPARE(window.CrawlPaneText(), QStringLiteral("1 page(s) in work, 14 walked"));
        // The text method reads the status directly, but the label changes on a later refresh, so
        // the check runs the event loop until it does.
        QTRY_VERIFY(ShowsPane(window, QStringLiteral("1 page(s) in work, 14 walked")));

        // A running slot of known size; the queue holds only it.
        status.state = RUN_RUNNING;
        status.queued = 1;
        status.pagesInWork = 0;
        SlotTable& slots = data.workspace().slots();
        slots.result[3] = SLOT_RUNNING;
        // 1 KB of 11 KB is counted, so 10 KB are left. At 1.0 KB/s that makes the expected 0:10;
        // the queue stays at 1 and could give no time.
        slots.texts[3].CountBytes(1024, 11 * 1024);
        // The sample times are passed in, so the ten seconds between the samples need no waiting.
        const Clock::time_point start = Clock::now();
        status.bytesReceived = 0;
        window.SampleRunSpeed(start);
        status.bytesReceived = 10 * 1024;
        window.SampleRunSpeed(start + 10s);
        QCOMPARE(window.SpeedPaneText(), QStringLiteral("10.0 KB so far, 1.0 KB/s, 0:10 left"));

        // Once the run no longer runs, the pane is empty until the next one.
        status.state = RUN_WAITING;
        window.SampleRunSpeed(start + 11s);
        QCOMPARE(window.SpeedPaneText(), QString());
        // Leaves the workspace without a run and without a running slot before the window and the
        // data directory are destroyed.
        status.state = RUN_NONE;
        slots.result[3] = SLOT_IDLE;
    }

    void theCountersKeepTheirPanes() {
        TempDataDir data;
        MainWindow window(data.workspace());
        data.workspace().status().downloaded = 3;
        data.workspace().status().queued = 7;
        QTRY_VERIFY(ShowsPane(window, QStringLiteral("3 file(s)")));
        // No second wait: once the first counter shows, the queue's label must be up to date too.
        QVERIFY(ShowsPane(window, QStringLiteral("7 link(s) in queue")));
        data.workspace().status().queued = 0;
    }
};

QTEST_MAIN(StatusPanesTest)
#include "statuspanes_test.moc"
