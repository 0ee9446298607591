// The main window and its list view: the row rules of the slot notices, the merging of
// notices from many threads, the command states and the status panes.
#include <QAction>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMenuBar>
#include <QShortcut>
#include <QToolBar>
#include <QToolTip>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "UiTestSupport.h"
#include "control/RunControl.h"
#include "run/SlotTable.h"
#include "support/TempDataDir.h"
#include "ui/DesktopFrontEnd.h"
#include "ui/DownloadListView.h"
#include "ui/ListEvents.h"
#include "ui/MainWindow.h"

namespace {

// Drives a MainWindow built over a fresh temporary workspace, with no download running. The tests
// write slot texts, counters or the run state straight into that workspace, then post a notice or
// ask for a refresh, let the event loop turn, and compare the rows, commands, shortcuts and
// labels. A notice passes just a slot number, so the slot record has to be written before the
// notice is posted. TextsOf() gives the texts a filled slot should show, and FillSlot() brings a
// record to that state through its own setters.
SlotTexts TextsOf(int slot) {
    const std::string n = std::to_string(slot);
    return {"http://h/" + n + ".jpg", "jpg", "downloading", n + " bytes of 200 "};
}

// The progress text is not copied from TextsOf(): the record builds it from the two numbers, so
// slot 5 with a total of 200 has to come out as "5 bytes of 200 ". The total here and the one in
// TextsOf() must change together.
void FillSlot(SlotTable& slots, int slot) {
    DownloadSlot& record = slots.texts[static_cast<std::size_t>(slot)];
    const SlotTexts texts = TextsOf(slot);
    record.SetUrl(texts.url);
    record.BeginDownload(texts.type);
    record.SetProgress(static_cast<std::uint64_t>(slot), 200, texts.status);
}

// Counts the merged slot events that reach the view.
class EventCounter : public QObject {
  public:
    int slotEvents = 0;
    // Returning false passes the event on to the view. Returning true would swallow it, and the
    // rows the test checks afterwards would not be made.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == kSlotChangedEvent)
            ++slotEvents;
        return false;
    }
};

}  // namespace

class ListViewTest : public QObject {
    Q_OBJECT

  private:
    // Declared before the window, so that it is destroyed after it: the window is built on this
    // object's workspace.
    std::unique_ptr<TempDataDir> m_data;
    std::unique_ptr<MainWindow> m_window;

    DownloadListView* View() const { return m_window->View(); }
    int Rows() const { return View()->Rows().rowCount(); }
    // Handles each notice before the next one is posted. Without the processEvents() call several
    // notices could merge, and the tests of the row rule depend on their order.
    void Notify(int slot) {
        View()->PostSlotChanged(slot);
        QCoreApplication::processEvents();
    }

  private Q_SLOTS:
    void init() {
        m_data = std::make_unique<TempDataDir>();
        // Fills every slot up front, so a row that stays empty in a test is empty because of the
        // row rule and not because its slot had no texts.
        for (int slot = 0; slot < MAX_SLOTS; ++slot)
            FillSlot(m_data->workspace().slots(), slot);
        m_window = std::make_unique<MainWindow>(m_data->workspace());
    }
    void cleanup() {
        // The window goes first, while the workspace it was built on still exists.
        m_window.reset();
        m_data.reset();  // its workspace goes with it: the next test starts from a fresh one
    }

    void theListHasItsFourColumns() {
        const QAbstractItemModel& model = View()->Rows();
        const char* const headers[] = {"url", "type", "status", "progress"};
        const int widths[] = {320, 100, 100, 250};
        QCOMPARE(model.columnCount(), 4);
        for (int column = 0; column < 4; ++column) {
            QCOMPARE(model.headerData(column, Qt::Horizontal).toString(),
                     QString::fromLatin1(headers[column]));
            QCOMPARE(View()->columnWidth(column), widths[column]);
        }
        QCOMPARE(Rows(), 0);
        QCOMPARE(m_window->windowTitle(), QStringLiteral("No project"));
    }

    // The URL column takes what the window gives; the others keep their widths.
    void theUrlColumnStretchesWithTheWindow() {
        m_window->showNormal();
        m_window->resize(900, 500);
        // The column gets its real width once the window is laid out on screen, so the starting
        // width is read after this wait.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        const int narrow = View()->columnWidth(0);
        m_window->resize(1300, 500);
        // The window grows from 900 to 1300, and the whole 400 has to go to the URL column. The
        // comparison is retried because the resize may take effect later.
        QTRY_COMPARE(View()->columnWidth(0), narrow + 400);
        // ColumnWidths() leaves out the stretched URL column, hence three values for four columns.
        QCOMPARE(View()->ColumnWidths(), (QList<int>{100, 100, 250}));
        QCOMPARE(View()->header()->sectionResizeMode(0), QHeaderView::Stretch);
    }

    // A long URL is cut in its middle, so its file name stays in sight; the tool tip has it
    // whole.
    void aLongUrlIsElidedInTheMiddleWithTheWholeUrlInItsToolTip() {
        // The name part is cut to 200 letters, which makes a URL of 22 + 200 + 12 = 234
        // characters.
        const std::string url =
            "http://127.0.0.1:8732/" + std::string(300, 'd').substr(0, 200) + "/holiday.jpg";
        DownloadSlot& slot = m_data->workspace().slots().texts[0];
        slot.SetUrl(url);
        Notify(0);
        m_window->showNormal();
        m_window->resize(900, 500);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCOMPARE(View()->textElideMode(), Qt::ElideMiddle);
        const QModelIndex cell = View()->model()->index(0, 0);
        QCOMPARE(cell.data(Qt::ToolTipRole).toString(), QString::fromStdString(url));
        const QRect rect = View()->visualRect(cell);
        // Makes sure the cell really is too narrow for the URL; otherwise nothing would be elided
        // and the tool tip check would prove little.
        QVERIFY(rect.width() <
                View()->fontMetrics().horizontalAdvance(QString::fromStdString(url)));
        // The help event is built by hand in place of a hovering mouse. It goes to the viewport
        // because an item view receives its tool tip events there, in viewport coordinates.
        QHelpEvent help(QEvent::ToolTip, rect.center(),
                        View()->viewport()->mapToGlobal(rect.center()));
        QCoreApplication::sendEvent(View()->viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), QString::fromStdString(url));
        QToolTip::hideText();
    }

    // A notice adds at most one row. With {1, 0, 1}, slot 1 lies beyond the empty list and appends
    // an empty row 0, slot 0 then fills that row, and the second notice for slot 1 appends row 1
    // with its texts: two rows, both filled. Slot 5 alone gives one empty row, not six.
    void slotNoticesCreateRowsByTheRowRule_data() {
        QTest::addColumn<QList<int>>("slots");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("filledRows");
        QTest::newRow("first slot") << QList<int>{0} << 1 << QList<int>{0};
        QTest::newRow("in order") << QList<int>{0, 1, 2} << 3 << QList<int>{0, 1, 2};
        QTest::newRow("beyond the end appends an empty row") << QList<int>{5} << 1 << QList<int>{};
        QTest::newRow("later notice fills it") << QList<int>{1, 0, 1} << 2 << QList<int>{0, 1};
        QTest::newRow("existing row only changes")
            << QList<int>{0, 1, 0, 0} << 2 << QList<int>{0, 1};
    }

    void slotNoticesCreateRowsByTheRowRule() {
        QFETCH(QList<int>, slots);
        QFETCH(int, rows);
        QFETCH(QList<int>, filledRows);
        for (const int slot : slots)
            Notify(slot);
        QCOMPARE(Rows(), rows);
        for (int row = 0; row < rows; ++row) {
            // A row that no notice filled must equal a default SlotTexts, with all its texts
            // empty.
            const SlotTexts expected = filledRows.contains(row) ? TextsOf(row) : SlotTexts{};
            QCOMPARE(View()->Rows().Row(row), expected);
        }
    }

    void aNoticeShowsTheSlotsLatestTexts() {
        Notify(0);
        m_data->workspace().slots().texts[0].SetProgress(100, 100, kStatusComplete);
        Notify(0);
        QCOMPARE(View()->Rows().Row(0).status, std::string(kStatusComplete));
        QCOMPARE(View()->Rows().data(View()->Rows().index(0, 3), Qt::DisplayRole).toString(),
                 QStringLiteral("100 bytes of 100 "));
    }

    void noticesAreIgnoredWhileStopping() {
        Notify(0);
        // From here on notices are dropped: slot 1 gets no row, and row 0 keeps its old texts
        // although its slot now says failed.
        m_data->workspace().status().stopRaised = 1;
        Notify(1);
        m_data->workspace().slots().texts[0].SetStatus(kStatusFailed);
        Notify(0);
        QCOMPARE(Rows(), 1);
        QCOMPARE(View()->Rows().Row(0), TextsOf(0));
    }

    void projectDoneEmptiesTheList() {
        for (int slot = 0; slot < 4; ++slot)
            Notify(slot);
        QCOMPARE(Rows(), 4);
        // Sent through the shared front end and not to the view directly, so the path from there
        // to the list is tested too.
        DesktopFrontEnd::Instance().PostProjectDone(7);
        QCoreApplication::processEvents();
        QCOMPARE(Rows(), 0);
    }

    void noticesOfTwoHundredThreadsMergeIntoOneEvent() {
        EventCounter counter;
        View()->installEventFilter(&counter);
        std::vector<std::thread> workers;
        for (int slot = 0; slot < MAX_SLOTS; ++slot) {
            workers.emplace_back([slot] {
                for (int repeat = 0; repeat < 50; ++repeat)
                    DesktopFrontEnd::Instance().PostSlotChanged(slot);
            });
        }
        // The main thread handles no events until every worker has ended, so all the notices are
        // pending together. Processing events earlier could deliver a first merged event and make
        // the count depend on timing.
        for (std::thread& worker : workers)
            worker.join();
        QCoreApplication::processEvents();
        QCOMPARE(counter.slotEvents, 1);
        // This also checks the order within the merged event. A notice adds at most one row, so
        // the full count is reached just when the slots are applied in ascending order, however
        // the threads were scheduled. Taking slot 199 first would append an empty row 0, and slot
        // 0 would then add none.
        QCOMPARE(Rows(), MAX_SLOTS);
        for (const int row : {0, 99, 199})
            QCOMPARE(View()->Rows().Row(row), TextsOf(row));
        // The counter is local to this test, while the view lives on until cleanup().
        View()->removeEventFilter(&counter);
    }

    void commandsFollowTheRunState_data() {
        QTest::addColumn<bool>("project");
        QTest::addColumn<int>("state");
        // open, run, pause, delete, manage, compact, report
        QTest::addColumn<QList<bool>>("enabled");
        // Compacting needs no project but is refused during a run. Run is offered in the waiting
        // state alone, so a finished project has to be opened again first.
        QTest::newRow("no project")
            << false << 0 << QList<bool>{false, false, false, false, false, true, false};
        QTest::newRow("projects, none current")
            << true << 0 << QList<bool>{true, false, false, false, true, true, false};
        QTest::newRow("running") << true << 1
                                 << QList<bool>{false, false, true, true, true, false, false};
        QTest::newRow("waiting") << true << 2
                                 << QList<bool>{true, true, false, true, true, true, true};
        QTest::newRow("done") << true << 3
                              << QList<bool>{true, false, false, true, true, true, true};
    }

    void commandsFollowTheRunState() {
        QFETCH(bool, project);
        QFETCH(int, state);
        QFETCH(QList<bool>, enabled);
        // The project is created behind the window's back, so the refresh below has to come after
        // both the project and the state are in place.
        if (project)
            m_data->CreateTestProject("p", "http://127.0.0.1:1/", m_data->file("p"));
        m_data->workspace().status().state = state;
        m_window->RefreshCommandStates();
        const Command commands[] = {ID_PROJECT_OPEN,   ID_PROJECT_RUN,    ID_PROJECT_PAUSE,
                                    ID_PROJECT_DELETE, ID_PROJECT_MANAGE, ID_TOOL_COMPACT,
                                    ID_TOOL_REPORT};
        for (int i = 0; i < 7; ++i)
            QCOMPARE(m_window->Action(commands[i])->isEnabled(), enabled[i]);
        QVERIFY(m_window->Action(ID_PROJECT_NEW)->isEnabled());
        QVERIFY(m_window->Action(ID_BACKGROUND_SELECT)->isEnabled());
    }

    void menusShowExactlyTheKeysThatAreBound() {
        QCOMPARE(m_window->Action(ID_PROJECT_RUN)->text(), QStringLiteral("&Run\tCtrl+R"));
        QCOMPARE(m_window->Action(ID_TOOL_COMPACT)->text(), QStringLiteral("&Compact Data"));
        // The keys are bound through QShortcut objects, while the menu text merely shows them
        // after a tab. The two could drift apart, so both are checked. The lists are sorted
        // because the order of the children does not matter.
        QStringList bound;
        for (const QShortcut* shortcut : m_window->findChildren<QShortcut*>())
            bound << shortcut->key().toString();
        bound.sort();
        QStringList expected{"Ctrl+N", "Ctrl+O", "Ctrl+R", "Ctrl+P",
                             "Ctrl+D", "Ctrl+M", "Ctrl+Q", "F1"};
        expected.sort();
        QCOMPARE(bound, expected);
        QStringList menus;
        for (const QAction* menu : m_window->menuBar()->actions())
            menus << menu->text();
        QCOMPARE(menus, (QStringList{"&Project", "&View", "&Tool", "&Help"}));
    }

    void theToolbarHasItsButtonsInOrder() {
        const QToolBar* bar = m_window->findChild<QToolBar*>();
        QVERIFY(bar != nullptr);
        QStringList tips;
        for (const QAction* action : bar->actions())
            tips << (action->isSeparator() ? "|" : action->toolTip());
        QCOMPARE(tips,
                 (QStringList{"New project", "Open project", "Delete project", "|", "Pause project",
                              "Run project", "Manage project", "|", "About", "Exit"}));
        QCOMPARE(bar->iconSize(), QSize(32, 32));
    }

    void theStatusPanesShowTheCounters() {
        m_data->workspace().status().downloaded = 0;
        m_data->workspace().status().queued = 1;
        QTRY_COMPARE(m_window->findChildren<QLabel*>().size() >= 2, true);
        QStringList texts;
        // The labels are collected again on each try, since the window updates its panes in its
        // own time and no refresh is asked for here.
        QTRY_VERIFY([&] {
            texts.clear();
            for (const QLabel* label : m_window->findChildren<QLabel*>())
                texts << label->text();
            return texts.contains("0 file(s)") && texts.contains("1 link(s) in queue");
        }());
        // Just the counter changes and no notice is posted: the pane has to pick the new value up
        // by itself.
        m_data->workspace().status().downloaded = 12;
        QTRY_VERIFY([&] {
            for (const QLabel* label : m_window->findChildren<QLabel*>()) {
                if (label->text() == "12 file(s)")
                    return true;
            }
            return false;
        }());
        m_data->workspace().status().queued = 0;
    }
};

QTEST_MAIN(ListViewTest)
#include "listview_test.moc"
