// The sorted list of project titles shared by "Opening projects" and "Managing projects".
#pragma once

#include <QString>

class QListWidget;
class QWidget;
class QVBoxLayout;

// Fills list with the project titles (alphabetical) and selects the first one.
void FillProjectList(QListWidget* list);
// The selected entry's text, empty when nothing is selected.
QString SelectedTitle(const QListWidget* list);
// The dialog's left column: "Project(s) title:" over the list.
QVBoxLayout* ProjectListColumn(QListWidget* list, QWidget* dialog);
