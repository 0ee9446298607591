#include "ui/ProjectList.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "control/ProjectCommands.h"

void FillProjectList(QListWidget* list) {
    list->clear();
    for (const std::string& title : SortedProjectTitles())
        list->addItem(QString::fromStdString(title));
    if (list->count() > 0)
        list->setCurrentRow(0);
}

QString SelectedTitle(const QListWidget* list) {
    const QListWidgetItem* item = list->currentItem();
    return item != nullptr && item->isSelected() ? item->text() : QString();
}

QVBoxLayout* ProjectListColumn(QListWidget* list, QWidget* dialog) {
    auto* label = new QLabel(QStringLiteral("&Project(s) title:"), dialog);
    label->setBuddy(list);
    auto* column = new QVBoxLayout;
    column->addWidget(label);
    column->addWidget(list);
    return column;
}
