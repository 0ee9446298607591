// Routing of the menu, toolbar and accelerator commands to their handlers.
#include <QAction>

#include "control/RunControl.h"
#include "ui/AboutDialog.h"
#include "ui/DownloadListView.h"
#include "ui/HelpWindow.h"
#include "ui/MainWindow.h"

// Menu entry, toolbar button and key all end here, since each of them triggers the same action.
void MainWindow::RunViewCommand(Command id) {
    // No command starts while a stop is under way; the front-end waits for its end.
    if (ControlBusy(m_workspace))
        return;
    switch (id) {
        case ID_PROJECT_NEW:
            m_view->OnNew();
            break;
        case ID_PROJECT_OPEN:
            m_view->OnOpen();
            break;
        case ID_PROJECT_RUN:
            m_view->OnRun();
            break;
        case ID_PROJECT_PAUSE:
            m_view->OnPause();
            break;
        case ID_PROJECT_DELETE:
            m_view->OnDelete();
            break;
        case ID_PROJECT_MANAGE:
            m_view->OnManage();
            break;
        case ID_TOOL_COMPACT:
            m_view->OnCompactData();
            break;
        case ID_TOOL_REPORT:
            m_view->OnCreateReport();
            break;
        case ID_BACKGROUND_SELECT:
            m_view->OnSelectBackground();
            break;
        case ID_BACKGROUND_RESTORE:
            m_view->OnRestoreBackground();
            break;
        // Commands such as Exit, About and Help have connections of their own and no case here.
        default:
            return;
    }
    // The handler may have changed the project or the run, so the states are brought up to date at
    // once.
    RefreshCommandStates();
}

void MainWindow::ConnectCommands() {
    // A command of the view needs its id in this list and a case in RunViewCommand. Without the
    // first its action does nothing; without the second the call ends in the default branch.
    for (const Command id : {ID_PROJECT_NEW, ID_PROJECT_OPEN, ID_PROJECT_RUN, ID_PROJECT_PAUSE,
                             ID_PROJECT_DELETE, ID_PROJECT_MANAGE, ID_TOOL_COMPACT, ID_TOOL_REPORT,
                             ID_BACKGROUND_SELECT, ID_BACKGROUND_RESTORE}) {
        connect(Action(id), &QAction::triggered, this, [this, id] { RunViewCommand(id); });
    }
    // These three bypass RunViewCommand and its busy test. Exit leads to closeEvent, which itself
    // deals with a running project or a stop under way.
    connect(Action(ID_APP_EXIT), &QAction::triggered, this, &QWidget::close);
    connect(Action(ID_APP_ABOUT), &QAction::triggered, this, [this] { ShowAboutBox(this); });
    connect(Action(ID_HELP_FINDER), &QAction::triggered, this, [this] { ShowHelpWindow(this); });
}
