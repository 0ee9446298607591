// Small builders shared by the pages of the project settings sheet.
#pragma once

#include <QString>

#include <initializer_list>
#include <string>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QWidget;

// An edit that holds at most maxChars characters, starting with text.
QLineEdit* LimitedEdit(const std::string& text, int maxChars, QWidget* parent);
// A check box, ticked or not.
QCheckBox* TickBox(const QString& caption, bool ticked, QWidget* parent);
// Lays out widgets side by side in group; stretchColumn (if any) takes the spare width.
// Returns the group's layout, for rows below.
QGridLayout* LayOutInOneRow(QGroupBox* group, std::initializer_list<QWidget*> widgets,
                            int stretchColumn = -1);
