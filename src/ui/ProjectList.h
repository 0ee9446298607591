// The sorted list of project titles shared by "Opening projects" and "Managing projects". Each
// entry's text is its title; how far the project has come ("never run", "paused, 12 file(s)")
// is shown to the right of it, and read to a screen reader with it.
#pragma once

#include <QString>
#include <Qt>

#include <initializer_list>

class QDialog;
class QListWidget;
class QPushButton;
class Workspace;

// The entry's standing text (control/ProjectStanding's StandingText; "" when unreadable).
inline constexpr int kProjectStandingRole = Qt::UserRole + 1;

// Fills list with the project titles of workspace's store (alphabetical), each with its
// standing, and selects the first one.
void FillProjectList(const Workspace& workspace, QListWidget* list);
// The selected entry's text, empty when nothing is selected.
QString SelectedTitle(const QListWidget* list);
// Lays out a list dialog: "Project titles:" over the list, the buttons in a column on
// the right, top to bottom in the order given.
void LayOutProjectDialog(QDialog* dialog, QListWidget* list,
                         std::initializer_list<QPushButton*> buttons);
