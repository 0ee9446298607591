// The sorted list of project titles shared by "Opening projects" and "Managing projects".
#pragma once

#include <QString>

#include <initializer_list>

class QDialog;
class QListWidget;
class QPushButton;
class Workspace;

// Fills list with the project titles of workspace's store (alphabetical) and selects the first
// one.
void FillProjectList(const Workspace& workspace, QListWidget* list);
// The selected entry's text, empty when nothing is selected.
QString SelectedTitle(const QListWidget* list);
// Lays out a list dialog: "Project titles:" over the list, the buttons in a column on
// the right, top to bottom in the order given.
void LayOutProjectDialog(QDialog* dialog, QListWidget* list,
                         std::initializer_list<QPushButton*> buttons);
