#include "ui/ProjectList.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "control/ProjectCommands.h"

void FillProjectList(const Workspace& workspace, QListWidget* list) {
    list->clear();
    for (const std::string& title : SortedProjectTitles(workspace))
        list->addItem(QString::fromStdString(title));
    if (list->count() > 0)
        list->setCurrentRow(0);
}

QString SelectedTitle(const QListWidget* list) {
    const QListWidgetItem* item = list->currentItem();
    return item != nullptr && item->isSelected() ? item->text() : QString();
}

void LayOutProjectDialog(QDialog* dialog, QListWidget* list,
                         std::initializer_list<QPushButton*> buttons) {
    auto* label = new QLabel(QStringLiteral("&Project titles:"), dialog);
    label->setBuddy(list);
    auto* column = new QVBoxLayout;
    column->addWidget(label);
    column->addWidget(list);
    auto* buttonColumn = new QVBoxLayout;
    for (QPushButton* button : buttons)
        buttonColumn->addWidget(button);
    buttonColumn->addStretch(1);
    auto* layout = new QHBoxLayout(dialog);
    layout->addLayout(column, 1);
    layout->addLayout(buttonColumn);
}
