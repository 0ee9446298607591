// Every message box and file dialog of the desktop program goes through these functions, so
// that the program shows real dialogs and the tests, on the offscreen platform, can answer
// them instead of a user.
#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "control/FrontEnd.h"

class QWidget;

// A modal message box with an OK button.
void ShowMessageBox(QWidget* parent, const QString& text, const QString& caption,
                    MessageIcon icon = MessageIcon::None);

// A modal question with Yes and No (No is the default button); true for Yes.
bool AskQuestion(QWidget* parent, const QString& text, const QString& caption);

struct FileDialogRequest {
    QString title;
    QString filter;         // Qt filter list ("Name (*.ext);;All Files (*)")
    QString defaultSuffix;  // added when the typed name has none
    QString directory;      // where the dialog starts: a directory, or a file in it to propose
};

// An existing file, or empty when cancelled.
QString ChooseOpenFile(QWidget* parent, const FileDialogRequest& request);
// A file to write (asks before replacing one), or empty when cancelled.
QString ChooseSaveFile(QWidget* parent, const FileDialogRequest& request);
// Where a file dialog for path starts: path when it is a directory, else its nearest parent
// that is one; the home directory for an empty path or when none exists.
QString ExistingDirectoryOf(const QString& path);

// A folder, starting in directory; empty when cancelled.
std::optional<QString> ChooseDirectory(QWidget* parent, const QString& title,
                                       const QString& directory);

// Stand-ins for the tests: when set, they answer instead of the real dialog.
struct UiHooks {
    std::function<void(const QString& text, const QString& caption, MessageIcon icon)> message;
    std::function<bool(const QString& text, const QString& caption)> question;
    std::function<QString(const FileDialogRequest&)> openFile;
    std::function<QString(const FileDialogRequest&)> saveFile;
    std::function<std::optional<QString>(const QString& title, const QString& directory)> directory;
};

UiHooks& TestHooks();
