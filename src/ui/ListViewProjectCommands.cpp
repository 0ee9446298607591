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
    m_workspace.editSettings = 0;
    const SheetState initial = BeginNewProject(m_workspace);
    ProjectSettingsDialog sheet(m_workspace, initial, false, window());
    if (sheet.exec() != QDialog::Accepted)
        return;
    CreateProject(m_workspace, sheet.State());
}

void DownloadListView::OnOpen() {
    OpenProjectDialog dialog(m_workspace, window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    OpenProject(m_workspace, dialog.Title().toStdString());
}

void DownloadListView::OnRun() {
    RunProject(m_workspace);
}

// Pause, Delete and Compact Data show the wait cursor themselves while they stop or work.
void DownloadListView::OnPause() {
    PauseProject(m_workspace);
}

void DownloadListView::OnDelete() {
    DeleteCurrentProject(m_workspace);
}

void DownloadListView::OnManage() {
    ManageProjectsDialog dialog(m_workspace, window());
    if (dialog.exec() != QDialog::Accepted || !dialog.RunRequested())
        return;
    ManageRun(m_workspace, dialog.Title().toStdString());
}
