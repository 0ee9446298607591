// The commands of the "Tool" menu: Compact Data, Create Report and the list's background.
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>

#include "control/Captions.h"
#include "control/ProjectCommands.h"
#include "control/Report.h"
#include "control/Workspace.h"
#include "store/DataUnit.h"
#include "store/ProjectStore.h"
#include "ui/DownloadListView.h"
#include "ui/UiHooks.h"

namespace {

// Every picture format Qt can read here, then every file.
QString PictureFilter() {
    // With the formats gif and png the result is "Pictures (*.gif *.png);;All Files (*)".
    QStringList patterns;
    for (const QByteArray& suffix : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(suffix);
    return QStringLiteral("Pictures (%1);;All Files (*)").arg(patterns.join(QLatin1Char(' ')));
}

}  // namespace

void DownloadListView::OnCompactData() {
    CompactData(m_workspace);
}

void DownloadListView::OnCreateReport() {
    // Proposed: a file named after the project, beside its downloads.
    const ProjectRecord& project = m_workspace.currentProject;
    const QString name = QString::fromStdString(project.title) + QStringLiteral(".txt");
    const FileDialogRequest request{
        QStringLiteral("Save Report As"), QStringLiteral("Text Documents (*.txt);;All Files (*)"),
        QStringLiteral("txt"),
        QDir(ExistingDirectoryOf(QString::fromStdString(project.downloadDirectory)))
            .filePath(name)};
    // An empty path ends the command before anything is written.
    const QString path = ChooseSaveFile(this, request);
    if (path.isEmpty())
        return;
    // Lives until the function returns, so it spans the writing but not the file dialog before it.
    const WaitCursor wait(m_workspace.frontEnd());
    WriteReport(m_workspace.store(), m_workspace.currentProject,
                QFileInfo(path).absoluteFilePath().toStdString());
}

void DownloadListView::OnSelectBackground() {
    // The dialog starts beside the picture in use: for /home/pics/sky.png that is /home/pics. An
    // empty path is sorted out first, so that no folder is derived from it and the user's pictures
    // folder is taken instead.
    const QString shown =
        m_backgroundPath.isEmpty() ? QString() : QFileInfo(m_backgroundPath).absolutePath();
    const QString start = shown.isEmpty()
                              ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                              : shown;
    const FileDialogRequest request{QStringLiteral("Select a background picture"), PictureFilter(),
                                    QStringLiteral("gif"), ExistingDirectoryOf(start)};
    const QString chosen = ChooseOpenFile(this, request);
    // A name that leads to no file is dropped like an empty one, and the present background stays.
    if (chosen.isEmpty() || !QFileInfo::exists(chosen))
        return;
    // Stored in absolute form, so that it means the same file when the program is next started
    // from another directory.
    const QString path = QFileInfo(chosen).absoluteFilePath();
    DataUnit([&] { WriteBackgroundPath(m_workspace.db(), path.toStdString()); });
    // Shown even when storing failed; the next start then shows the stored choice.
    SetBackgroundImage(path);
}

void DownloadListView::OnRestoreBackground() {
    // Cleared before the write and outside its DataUnit, so the picture is gone from the list even
    // if storing the choice fails.
    ClearBackgroundImage();
    DataUnit([this] { WriteBackgroundPath(m_workspace.db(), ""); });
}
