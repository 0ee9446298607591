// The project commands of the view: the dialogs are shown here, the work is project control's.
#include "control/ProjectCommands.h"
#include "control/RunControl.h"
#include "control/SheetState.h"
#include "control/Workspace.h"
#include "ui/DownloadListView.h"
#include "ui/ManageProjectsDialog.h"
#include "ui/OpenProjectDialog.h"
#include "ui/ProjectSettingsDialog.h"

void DownloadListView::OnNew() {
    EditSettingsFlag() = 0;
    const SheetState initial = BeginNewProject();
    ProjectSettingsDialog sheet(initial, false, window());
    if (sheet.exec() != QDialog::Accepted)
        return;
    CreateProject(sheet.State());
}

void DownloadListView::OnOpen() {
    OpenProjectDialog dialog(window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    OpenProject(dialog.Title().toStdString());
}

void DownloadListView::OnRun() {
    RunProject();
}

// Pause, Delete and Compact Data show the wait cursor themselves while they stop or work.
void DownloadListView::OnPause() {
    PauseProject();
}

void DownloadListView::OnDelete() {
    DeleteCurrentProject();
}

void DownloadListView::OnManage() {
    ManageProjectsDialog dialog(window());
    if (dialog.exec() != QDialog::Accepted || !dialog.RunRequested())
        return;
    ManageRun(dialog.Title().toStdString());
}
