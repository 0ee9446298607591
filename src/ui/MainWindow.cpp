/*
 * Builds the main window around the download list and keeps it in step with the run. Menus and
 * toolbar share one QAction per command, so a state set in RefreshCommandStates shows in both. A
 * timer polls the workspace for counters and states, while the finish of a run arrives through the
 * front-end, to which the window attaches itself. Closing may take several attempts: closeEvent
 * refuses while a stop is needed or under way and has the window closed again later.
 */
#include "ui/MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "control/Captions.h"
#include "control/FinishSummary.h"
#include "control/RunControl.h"
#include "control/Workspace.h"
#include "run/RunStatus.h"
#include "run/SlotTable.h"
#include "store/ProjectRecord.h"
#include "ui/AboutDialog.h"
#include "ui/AccomplishedRequest.h"
#include "ui/DesktopFrontEnd.h"
#include "ui/DownloadListView.h"
#include "ui/HelpWindow.h"
#include "ui/Icons.h"
#include "ui/UiHooks.h"

namespace {

constexpr int kIdleUpdateMilliseconds = 250;
const QString kProgramName = QStringLiteral("1st Fennwick");
constexpr QSize kSmallestFirstSize(900, 600);

}  // namespace

// Takes three quarters of the screen, but at least 900x600 and never more than the screen has.
// 1920x1080 gives 1440x810; 1024x768 gives 768x576, which is raised to 900x600; 800x600 is raised
// to 900x600 and then cut back to 800x600. The cut must come last, or the window would not fit a
// small screen.
QRect FirstStartGeometry(const QRect& available) {
    const QSize wanted = (available.size() * 3 / 4).expandedTo(kSmallestFirstSize);
    QRect placed(QPoint(), wanted.boundedTo(available.size()));
    placed.moveCenter(available.center());
    return placed;
}

MainWindow::MainWindow(Workspace& workspace)
    : m_workspace(workspace), m_view(new DownloadListView(workspace, this)) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowIcon(ProgramIcon());
    setCentralWidget(m_view);
    // The actions must come first: the builders below fetch them through Action(), whose at()
    // throws for an id not yet in the map.
    BuildActions();
    BuildMenus();
    BuildToolBar();
    BuildStatusBar();
    BuildAccelerators();
    ConnectCommands();
    setWindowTitle(QStringLiteral("No project"));

    // Being a child of the window, the timer ends with it, so its lambda cannot run on a destroyed
    // window.
    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, [this] {
        UpdateStatusPanes();
        RefreshCommandStates();
    });
    idle->start(kIdleUpdateMilliseconds);
    // Done once by hand, because the first timeout comes only after 250 ms.
    UpdateStatusPanes();
    RefreshCommandStates();
    // Attached once the view, the actions and the panes exist, so a call from the front-end meets
    // a fully built window.
    DesktopFrontEnd::Instance().Attach(this);
    m_workspace.SetFrontEnd(&DesktopFrontEnd::Instance());
}

MainWindow::~MainWindow() {
    // Undoes the constructor's last two steps in reverse order: the workspace lets go of the
    // front-end, then the front-end of the window. Both happen while the child widgets still
    // exist.
    m_workspace.SetFrontEnd(nullptr);
    DesktopFrontEnd::Instance().Attach(nullptr);
}

void MainWindow::BuildActions() {
    for (const CommandEntry& entry : kCommandTable) {
        QString text = QString::fromUtf8(entry.text);
        // A menu shows the text after a tab as the key of the entry. The key is not set on the
        // action itself, because BuildAccelerators makes a separate shortcut for it; setting both
        // would make the key ambiguous and neither would run the command.
        if (entry.key != QKeyCombination())
            text += QLatin1Char('\t') + QKeySequence(entry.key).toString(QKeySequence::NativeText);
        auto* action = new QAction(text, this);
        if (entry.icon != nullptr)
            action->setIcon(CommandIcon(entry.icon));
        if (entry.toolTip != nullptr)
            action->setToolTip(QString::fromUtf8(entry.toolTip));
        action->setData(static_cast<int>(entry.id));
        m_actions[entry.id] = action;
    }
    // The view toggles in BuildToolBar and BuildStatusBar rely on this: an action that is not
    // checkable emits no toggled signal.
    Action(ID_VIEW_TOOLBAR)->setCheckable(true);
    Action(ID_VIEW_STATUS_BAR)->setCheckable(true);
}

void MainWindow::BuildMenus() {
    QMenu* project = menuBar()->addMenu(QStringLiteral("&Project"));
    for (const Command id : {ID_PROJECT_NEW, ID_PROJECT_OPEN, ID_PROJECT_RUN, ID_PROJECT_PAUSE,
                             ID_PROJECT_DELETE, ID_PROJECT_MANAGE, ID_APP_EXIT}) {
        project->addAction(Action(id));
    }
    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->addAction(Action(ID_VIEW_TOOLBAR));
    view->addAction(Action(ID_VIEW_STATUS_BAR));
    QMenu* tool = menuBar()->addMenu(QStringLiteral("&Tool"));
    tool->addAction(Action(ID_TOOL_COMPACT));
    tool->addAction(Action(ID_TOOL_REPORT));
    QMenu* background = tool->addMenu(QStringLiteral("Change background"));
    background->addAction(Action(ID_BACKGROUND_SELECT));
    background->addAction(Action(ID_BACKGROUND_RESTORE));
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(Action(ID_HELP_FINDER));
    help->addSeparator();
    help->addAction(Action(ID_APP_ABOUT));
    for (QMenu* menu : {project, view, tool, help}) {
        // An opening menu gets fresh states, as those from the timer may be up to a quarter of a
        // second old.
        connect(menu, &QMenu::aboutToShow, this, &MainWindow::RefreshCommandStates);
    }
}

void MainWindow::BuildToolBar() {
    QToolBar* bar = addToolBar(QStringLiteral("Toolbar"));
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setIconSize(QSize(32, 32));
    bar->setMovable(true);
    bar->setFloatable(true);
    bar->setAllowedAreas(Qt::AllToolBarAreas);
    for (const Command id : {ID_PROJECT_NEW, ID_PROJECT_OPEN, ID_PROJECT_DELETE})
        bar->addAction(Action(id));
    bar->addSeparator();
    for (const Command id : {ID_PROJECT_PAUSE, ID_PROJECT_RUN, ID_PROJECT_MANAGE})
        bar->addAction(Action(id));
    bar->addSeparator();
    for (const Command id : {ID_APP_ABOUT, ID_APP_EXIT})
        bar->addAction(Action(id));
    QAction* toggle = Action(ID_VIEW_TOOLBAR);
    toggle->setChecked(true);
    // The two connections keep the tick and the bar in step from either side, so hiding the bar by
    // other means also clears the tick. They do not chase each other, because toggled is emitted
    // only when the tick really changes.
    connect(toggle, &QAction::toggled, bar, &QToolBar::setVisible);
    connect(bar, &QToolBar::visibilityChanged, toggle, &QAction::setChecked);
}

void MainWindow::BuildStatusBar() {
    // The minimum width is that of the given number of blanks in the window's font, so it grows
    // with the font. As a permanent widget the pane is not covered by temporary messages.
    const auto pane = [this](int blanks) {
        auto* label = new QLabel(this);
        label->setMinimumWidth(fontMetrics().horizontalAdvance(QString(blanks, QLatin1Char(' '))));
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        statusBar()->addPermanentWidget(label);
        return label;
    };
    m_filesPane = pane(51);
    m_queuePane = pane(50);
    m_crawlPane = pane(40);
    m_speedPane = pane(50);
    QAction* toggle = Action(ID_VIEW_STATUS_BAR);
    toggle->setChecked(true);
    connect(toggle, &QAction::toggled, statusBar(), &QStatusBar::setVisible);
}

// The keys go through the command states first, which the idle timer may not have caught up
// with: a key runs its command only when it is enabled now.
void MainWindow::BuildAccelerators() {
    for (const CommandEntry& entry : kCommandTable) {
        if (entry.key == QKeyCombination())
            continue;
        // The shortcut fires whether or not the command's action is enabled, so the test in
        // TriggerIfEnabled is what holds a disabled command back.
        auto* shortcut = new QShortcut(QKeySequence(entry.key), this);
        const Command id = entry.id;
        connect(shortcut, &QShortcut::activated, this, [this, id] { TriggerIfEnabled(id); });
    }
}

void MainWindow::TriggerIfEnabled(Command id) {
    RefreshCommandStates();
    QAction* action = Action(id);
    if (action->isEnabled())
        action->trigger();
}

void MainWindow::RefreshCommandStates() {
    // The last answer goes in with the question, so m_states has to be kept between calls.
    m_states = QueryCommandStates(m_workspace, m_states);
    // New does not depend on the states, but RunViewCommand still ignores it while a stop is under
    // way.
    Action(ID_PROJECT_NEW)->setEnabled(true);
    Action(ID_PROJECT_OPEN)->setEnabled(m_states.open);
    Action(ID_PROJECT_RUN)->setEnabled(m_states.run);
    Action(ID_PROJECT_PAUSE)->setEnabled(m_states.pause);
    Action(ID_PROJECT_DELETE)->setEnabled(m_states.del);
    Action(ID_PROJECT_MANAGE)->setEnabled(m_states.manage);
    Action(ID_TOOL_COMPACT)->setEnabled(m_states.compact);
    Action(ID_TOOL_REPORT)->setEnabled(m_states.report);
}

QString MainWindow::FilesPaneText() const {
    return QStringLiteral("%1 file(s)").arg(m_workspace.status().downloaded.load());
}

QString MainWindow::QueuePaneText() const {
    return QStringLiteral("%1 link(s) in queue").arg(m_workspace.status().queued.load());
}

// The two counters are loaded one after the other, so during a run they may stem from slightly
// different moments.
QString MainWindow::CrawlPaneText() const {
    const RunStatus& status = m_workspace.status();
    return QStringLiteral("%1 page(s) in work, %2 walked")
        .arg(status.pagesInWork.load())
        .arg(status.pagesWalked.load());
}

void MainWindow::SampleRunSpeed(RunSpeedMeter::Clock::time_point now) {
    // Outside a run the meter is emptied, so the next run starts without the samples of the last
    // one.
    if (m_workspace.status().state.load() != RUN_RUNNING) {
        m_speed.Reset();
        return;
    }
    m_speed.Add(now, SampleRun(m_workspace.status(), m_workspace.slots()));
}

void MainWindow::UpdateStatusPanes() {
    // The sample comes first, because SpeedPaneText reads its text from the meter.
    SampleRunSpeed(RunSpeedMeter::Clock::now());
    m_filesPane->setText(FilesPaneText());
    m_queuePane->setText(QueuePaneText());
    m_crawlPane->setText(CrawlPaneText());
    m_speedPane->setText(SpeedPaneText());
    // Without a text the pane is hidden, so no empty frame is left in the status bar.
    m_speedPane->setVisible(!m_speedPane->text().isEmpty());
}

WindowLayout MainWindow::Layout() const {
    return WindowLayout{saveGeometry(), m_view->ColumnWidths()};
}

void MainWindow::ShowWithLayout(const WindowLayout& layout) {
    m_view->RestoreColumnWidths(layout.columnWidths);
    // The saved geometry also records whether the window was maximised, so a plain show() is
    // enough. Empty data, or data that restoreGeometry rejects, leads to the first-start placement
    // below.
    if (!layout.geometry.isEmpty() && restoreGeometry(layout.geometry)) {
        show();
        return;
    }
    // Set before maximising, so that the window has a sensible size and place to return to when
    // the user restores it.
    setGeometry(FirstStartGeometry(screen()->availableGeometry()));
    showMaximized();
}

// "Accomplished!" first, then how many files were downloaded and how many failed, and
// whether the start page failed: the tables are final once the scheduler shows the finish.
void MainWindow::ShowAccomplished(const std::shared_ptr<AccomplishedRequest>& request) {
    // A stop may have cancelled the request before this call came to run; then no box appears and
    // no answer is given.
    if (request->Cancelled())
        return;
    const QString text = QString::fromStdString(
        FinishMessage(ReadFinishSummary(m_workspace.store(), m_workspace.currentProject.title)));
    // With a hook set, no box opens that somebody could close, so the request is answered at once.
    if (TestHooks().message) {
        TestHooks().message(text, kProgramName, MessageIcon::None);
        request->Answer();
        return;
    }
    auto* box = new QMessageBox(QMessageBox::NoIcon, kProgramName, text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // finished is emitted for OK, for Escape and for the reject() in CloseAccomplished, so the
    // request is answered in each case. The lambda holds a share of the request, which keeps it
    // alive as long as the box can still answer.
    connect(box, &QMessageBox::finished, this, [request] { request->Answer(); });
    m_accomplishedBox = box;
    // Unlike exec(), open() returns at once, so the caller is not held up and CloseAccomplished
    // can be called while the box is showing.
    box->open();
}

void MainWindow::CloseAccomplished() {
    // The pointer is null before the first box and again once a box has deleted itself, so a late
    // call does nothing.
    if (m_accomplishedBox)
        m_accomplishedBox->reject();
}

// "Project %s is done", and whether its start page failed.
void MainWindow::OnProjectDoneCaption(const QString& title) {
    const std::string project = title.toStdString();
    setWindowTitle(QString::fromStdString(
        FinishedCaption(project, ReadFinishSummary(m_workspace.store(), project))));
    // The scheduler has had its answer and ends now; its threads are joined here.
    ProjectFinished(m_workspace);
    // Shows the states after the finish at once, without waiting for the timer.
    RefreshCommandStates();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (ControlBusy(m_workspace)) {
        // A stop is under way (Pause, Delete): the window closes as soon as it is over.
        event->ignore();
        QTimer::singleShot(kIdleUpdateMilliseconds, this, &QWidget::close);
        return;
    }
    // Both tests are needed, because the state can still read RUN_RUNNING when the threads have
    // ended. Closing during a run therefore takes two rounds: the first refuses and starts the
    // stop, and the close queued at its end comes back here, finds no live threads and goes on to
    // accept.
    if (m_workspace.status().state.load() == RUN_RUNNING && RunThreadsAlive(m_workspace)) {
        // The window closes once the run's threads have ended.
        event->ignore();
        // The close is queued with a delay of 0, so the callback has returned to StopAll before
        // the window handles it.
        StopAll(m_workspace, [this] { QTimer::singleShot(0, this, &QWidget::close); });
        return;
    }
    if (m_workspace.status().state.load() == RUN_RUNNING)
        m_workspace.StopNow();  // only the run lock is left to release
    event->accept();
}
