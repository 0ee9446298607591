/*
 * Shows message boxes and file dialogs, or hands the request to a hook instead. Each function that
 * would show a dialog first looks at its own member of the one UiHooks object behind TestHooks; a
 * hook that is set gives the answer and no dialog is made. Otherwise a dialog is built on the
 * stack and exec blocks until the user answers. The hooks are independent, so one can be set while
 * the others still lead to real dialogs.
 */
#include "ui/UiHooks.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

QMessageBox::Icon BoxIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Stop:
            return QMessageBox::Critical;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

QString RunFileDialog(QWidget* parent, const FileDialogRequest& request,
                      QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, request.title, request.directory, request.filter);
    dialog.setAcceptMode(mode);
    // Opening accepts only a file that exists; saving must also accept a new name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace

UiHooks& TestHooks() {
    // Made on the first call and then shared by the whole program, so a hook stays in force until
    // it is replaced or emptied.
    static UiHooks hooks;
    return hooks;
}

void ShowMessageBox(QWidget* parent, const QString& text, const QString& caption,
                    MessageIcon icon) {
    if (TestHooks().message) {
        TestHooks().message(text, caption, icon);
        return;
    }
    QMessageBox box(BoxIcon(icon), caption, text, QMessageBox::Ok, parent);
    box.exec();
}

bool AskQuestion(QWidget* parent, const QString& text, const QString& caption) {
    if (TestHooks().question)
        return TestHooks().question(text, caption);
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    // Enter then answers No, and closing the box without a choice does not count as Yes either.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString ChooseOpenFile(QWidget* parent, const FileDialogRequest& request) {
    if (TestHooks().openFile)
        return TestHooks().openFile(request);
    return RunFileDialog(parent, request, QFileDialog::AcceptOpen);
}

QString ChooseSaveFile(QWidget* parent, const FileDialogRequest& request) {
    if (TestHooks().saveFile)
        return TestHooks().saveFile(request);
    return RunFileDialog(parent, request, QFileDialog::AcceptSave);
}

QString ExistingDirectoryOf(const QString& path) {
    // The absolute form gives a relative path parents to climb to, up to the root.
    QString at = path.isEmpty() ? QDir::homePath() : QDir(path).absolutePath();
    // Climbs one level at a time: for /home/u/a/b.txt with only /home/u there, at becomes
    // /home/u/a and then /home/u, which ends the loop.
    while (!QFileInfo(at).isDir()) {
        const QString parent = QFileInfo(at).path();
        // The root is its own parent; without this check a path with no existing directory would
        // loop forever.
        if (parent == at)
            return QDir::homePath();
        at = parent;
    }
    return at;
}

std::optional<QString> ChooseDirectory(QWidget* parent, const QString& title,
                                       const QString& directory) {
    if (TestHooks().directory)
        return TestHooks().directory(title, directory);
    QFileDialog dialog(parent, title, directory);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    // An accepted dialog without a selection gives an empty string, which callers can tell from
    // the nullopt of a cancelled one.
    return chosen.isEmpty() ? QString() : chosen.constFirst();
}
