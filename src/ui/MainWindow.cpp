#include "ui/MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "control/Captions.h"
#include "control/FinishSummary.h"
#include "control/RunControl.h"
#include "control/Workspace.h"
#include "run/RunStatus.h"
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

}  // namespace

MainWindow::MainWindow(Workspace& workspace)
    : m_workspace(workspace), m_view(new DownloadListView(workspace, this)) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowIcon(ProgramIcon());
    setCentralWidget(m_view);
    BuildActions();
    BuildMenus();
    BuildToolBar();
    BuildStatusBar();
    BuildAccelerators();
    ConnectCommands();
    setWindowTitle(QStringLiteral("No project"));

    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, [this] {
        UpdateStatusPanes();
        RefreshCommandStates();
    });
    idle->start(kIdleUpdateMilliseconds);
    UpdateStatusPanes();
    RefreshCommandStates();
    DesktopFrontEnd::Instance().Attach(this);
    m_workspace.SetFrontEnd(&DesktopFrontEnd::Instance());
}

MainWindow::~MainWindow() {
    m_workspace.SetFrontEnd(nullptr);
    DesktopFrontEnd::Instance().Attach(nullptr);
}

QAction* MainWindow::AddAction(Command id, const QString& text, const char* icon,
                               const QString& toolTip) {
    auto* action = new QAction(text, this);
    if (icon != nullptr)
        action->setIcon(CommandIcon(icon));
    if (!toolTip.isEmpty())
        action->setToolTip(toolTip);
    action->setData(static_cast<int>(id));
    m_actions[id] = action;
    return action;
}

void MainWindow::BuildActions() {
    AddAction(ID_PROJECT_NEW, QStringLiteral("&New\tCtrl+N"), "new", QStringLiteral("New project"));
    AddAction(ID_PROJECT_OPEN, QStringLiteral("&Open\tCtrl+O"), "open",
              QStringLiteral("Open project"));
    AddAction(ID_PROJECT_RUN, QStringLiteral("&Run\tCtrl+R"), "run", QStringLiteral("Run project"));
    AddAction(ID_PROJECT_PAUSE, QStringLiteral("&Pause\tCtrl+P"), "pause",
              QStringLiteral("Pause project"));
    AddAction(ID_PROJECT_DELETE, QStringLiteral("&Delete\tCtrl+D"), "delete",
              QStringLiteral("Delete project"));
    AddAction(ID_PROJECT_MANAGE, QStringLiteral("&Manage\tCtrl+M"), "manage",
              QStringLiteral("Manage project"));
    AddAction(ID_APP_EXIT, QStringLiteral("E&xit"), "exit", QStringLiteral("Exit"));
    AddAction(ID_TOOL_COMPACT, QStringLiteral("&Compact Data\tCtrl+C"), "compact");
    AddAction(ID_TOOL_REPORT, QStringLiteral("C&reate Report"), "report");
    AddAction(ID_BACKGROUND_SELECT, QStringLiteral("Select an image as background"));
    AddAction(ID_BACKGROUND_RESTORE, QStringLiteral("Restore to white screen"));
    AddAction(ID_HELP_FINDER, QStringLiteral("&Help Topics"), "help");
    AddAction(ID_APP_ABOUT, QStringLiteral("&About 1st Fennwick..."), "about",
              QStringLiteral("About"));
    AddAction(ID_VIEW_TOOLBAR, QStringLiteral("&Toolbar"))->setCheckable(true);
    AddAction(ID_VIEW_STATUS_BAR, QStringLiteral("&Status Bar"))->setCheckable(true);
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
    connect(toggle, &QAction::toggled, bar, &QToolBar::setVisible);
    connect(bar, &QToolBar::visibilityChanged, toggle, &QAction::setChecked);
}

void MainWindow::BuildStatusBar() {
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
    QAction* toggle = Action(ID_VIEW_STATUS_BAR);
    toggle->setChecked(true);
    connect(toggle, &QAction::toggled, statusBar(), &QStatusBar::setVisible);
}

void MainWindow::BuildAccelerators() {
    const auto bind = [this](const QKeySequence& keys, Command id) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this, id] { TriggerIfEnabled(id); });
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_N), ID_PROJECT_NEW);
    bind(QKeySequence(Qt::CTRL | Qt::Key_O), ID_PROJECT_OPEN);
    bind(QKeySequence(Qt::CTRL | Qt::Key_S), ID_PROJECT_RUN);
    bind(QKeySequence(Qt::CTRL | Qt::Key_Z), ID_TOOL_COMPACT);
    bind(QKeySequence(Qt::ALT | Qt::Key_Backspace), ID_TOOL_COMPACT);
    bind(QKeySequence(Qt::Key_F1), ID_HELP_FINDER);
    bind(QKeySequence(Qt::SHIFT | Qt::Key_F1), ID_HELP_FINDER);
}

void MainWindow::TriggerIfEnabled(Command id) {
    RefreshCommandStates();
    QAction* action = Action(id);
    if (action->isEnabled())
        action->trigger();
}

void MainWindow::RefreshCommandStates() {
    m_states = QueryCommandStates(m_workspace, m_states);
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

void MainWindow::UpdateStatusPanes() {
    m_filesPane->setText(FilesPaneText());
    m_queuePane->setText(QueuePaneText());
}

// "Accomplished!" first, then how many files were downloaded and how many failed, and
// whether the start page failed: the tables are final once the scheduler shows the finish.
void MainWindow::ShowAccomplished(const std::shared_ptr<AccomplishedRequest>& request) {
    if (request->Cancelled())
        return;
    const QString text = QString::fromStdString(
        FinishMessage(ReadFinishSummary(m_workspace.store(), m_workspace.currentProject.title)));
    if (TestHooks().message) {
        TestHooks().message(text, kProgramName, MessageIcon::None);
        request->Answer();
        return;
    }
    auto* box = new QMessageBox(QMessageBox::NoIcon, kProgramName, text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [request] { request->Answer(); });
    m_accomplishedBox = box;
    box->open();
}

void MainWindow::CloseAccomplished() {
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
    RefreshCommandStates();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (ControlBusy(m_workspace)) {
        // A stop is under way (Pause, Delete): the window closes as soon as it is over.
        event->ignore();
        QTimer::singleShot(kIdleUpdateMilliseconds, this, &QWidget::close);
        return;
    }
    if (m_workspace.status().state.load() == RUN_RUNNING && RunThreadsAlive(m_workspace)) {
        // The window closes once the run's threads have ended.
        event->ignore();
        StopAll(m_workspace, [this] { QTimer::singleShot(0, this, &QWidget::close); });
        return;
    }
    if (m_workspace.status().state.load() == RUN_RUNNING)
        m_workspace.StopNow();  // only the run lock is left to release
    event->accept();
}
