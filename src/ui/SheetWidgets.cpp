/*
 * Builds the edits and check boxes of the settings pages and lays a group's widgets out in a row.
 * Each object gets its parent when it is made, so Qt deletes it with that parent and callers may
 * keep plain pointers.
 */
#include "ui/SheetWidgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>

QLineEdit* LimitedEdit(const std::string& text, int maxChars, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    // The limit holds for the starting text too: a longer one is cut to maxChars.
    edit->setMaxLength(maxChars);
    edit->setText(QString::fromStdString(text));
    return edit;
}

QCheckBox* TickBox(const QString& caption, bool ticked, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setChecked(ticked);
    return box;
}

QGridLayout* LayOutInOneRow(QGroupBox* group, std::initializer_list<QWidget*> widgets,
                            int stretchColumn) {
    auto* layout = new QGridLayout(group);
    int column = 0;
    for (QWidget* widget : widgets)
        layout->addWidget(widget, 0, column++);
    // Column 0 is a real choice, so only a negative number means no stretch.
    if (stretchColumn >= 0)
        layout->setColumnStretch(stretchColumn, 1);
    return layout;
}
