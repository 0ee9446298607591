// Routing of the menu, toolbar and accelerator commands to their handlers.
#include <QAction>

#include "control/RunControl.h"
#include "ui/AboutDialog.h"
#include "ui/CMainFrame.h"
#include "ui/CQJfennwickView.h"
#include "ui/HelpWindow.h"

// Commands that work on the view go through route, which adds the busy check and the state
// refresh. Exit, About and Help are connected directly and have neither.
void CMainFrame::ConnectCommands() {
    // Takes a pointer to a view method, so one lambda serves all these commands. The pointer is
    // copied into the connection, while m_view is read when the command fires.
    const auto route = [this](Command id, void (CQJfennwickView::*handler)()) {
        connect(Action(id), &QAction::triggered, this, [this, handler] {
            // A command never starts from an event delivered while another one waits for a stop.
            if (ControlBusy())
                return;
            (m_view->*handler)();
            // Runs after the handler has returned, so the states take in what it did.
            RefreshCommandStates();
        });
    };
    route(ID_PROJECT_NEW, &CQJfennwickView::OnNew);
    route(ID_PROJECT_OPEN, &CQJfennwickView::OnOpen);
    route(ID_PROJECT_RUN, &CQJfennwickView::OnRun);
    route(ID_PROJECT_PAUSE, &CQJfennwickView::OnPause);
    route(ID_PROJECT_DELETE, &CQJfennwickView::OnDelete);
    route(ID_PROJECT_MANAGE, &CQJfennwickView::OnManage);
    route(ID_TOOL_COMPACT, &CQJfennwickView::OnCompactData);
    route(ID_TOOL_REPORT, &CQJfennwickView::OnCreateReport);
    route(ID_BACKGROUND_SELECT, &CQJfennwickView::OnSelectBackground);
    route(ID_BACKGROUND_RESTORE, &CQJfennwickView::OnRestoreBackground);
    connect(Action(ID_APP_EXIT), &QAction::triggered, this, &QWidget::close);
    connect(Action(ID_APP_ABOUT), &QAction::triggered, this, [this] { ShowAboutBox(this); });
    connect(Action(ID_HELP_FINDER), &QAction::triggered, this, [this] { ShowHelpWindow(this); });
}
