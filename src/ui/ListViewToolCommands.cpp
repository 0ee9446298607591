// The commands of the "Tool" menu: Compact Data, Create Report and the list's background.
#include <QFileInfo>

#include "control/Captions.h"
#include "control/ProjectCommands.h"
#include "control/Report.h"
#include "control/Workspace.h"
#include "store/DataUnit.h"
#include "store/ProjectStore.h"
#include "ui/DownloadListView.h"
#include "ui/UiHooks.h"

void DownloadListView::OnCompactData() {
    CompactData(m_workspace);
}

void DownloadListView::OnCreateReport() {
    const FileDialogRequest request{QStringLiteral("Save Report As"),
                                    QStringLiteral("Text Documents (*.txt);;All Files (*)"),
                                    QStringLiteral("txt")};
    const QString path = ChooseSaveFile(this, request);
    if (path.isEmpty())
        return;
    const WaitCursor wait(m_workspace.frontEnd());
    WriteReport(m_workspace.store(), m_workspace.currentProject,
                QFileInfo(path).absoluteFilePath().toStdString());
}

void DownloadListView::OnSelectBackground() {
    const FileDialogRequest request{
        QStringLiteral("Select background"),
        QStringLiteral("(*.gif);;(*.jpg *.jpeg);;(*.png);;All Files (*)"), QStringLiteral("gif")};
    const QString chosen = ChooseOpenFile(this, request);
    if (chosen.isEmpty() || !QFileInfo::exists(chosen))
        return;
    const QString path = QFileInfo(chosen).absoluteFilePath();
    DataUnit([&] { WriteBackgroundPath(m_workspace.db(), path.toStdString()); });
    // Shown even when storing failed; the next start then shows the stored choice.
    SetBackgroundImage(path);
}

void DownloadListView::OnRestoreBackground() {
    ClearBackgroundImage();
    DataUnit([this] { WriteBackgroundPath(m_workspace.db(), ""); });
}
