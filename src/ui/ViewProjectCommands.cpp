// The project commands of the view: the dialogs are shown here, the work is project control's.
#include "control/ProjectCommands.h"
#include "control/RunControl.h"
#include "ui/CProjectSheet.h"
#include "ui/CQJfennwickView.h"
#include "ui/ProjectsOpening.h"
#include "ui/ProjectsSetting.h"

void CQJfennwickView::OnNew() {
    g_bEditSettings = 0;
    const SheetState initial = BeginNewProject();
    CProjectSheet sheet(initial, false, window());
    if (sheet.exec() != QDialog::Accepted)
        return;
    CreateProject(sheet.State());
}

void CQJfennwickView::OnOpen() {
    ProjectsOpening dialog(window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    OpenProject(dialog.Title().toStdString());
}

void CQJfennwickView::OnRun() {
    RunProject();
}

// Pause, Delete and Compact Data show the wait cursor themselves while they stop or work.
void CQJfennwickView::OnPause() {
    PauseProject();
}

void CQJfennwickView::OnDelete() {
    DeleteCurrentProject();
}

void CQJfennwickView::OnManage() {
    ProjectsSetting dialog(window());
    if (dialog.exec() != QDialog::Accepted || !dialog.RunRequested())
        return;
    ManageRun(dialog.Title().toStdString());
}
