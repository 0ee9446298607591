// "About 1st Fennwick": the program's picture, a short text and OK.
#pragma once

#include <QString>

class QWidget;

// The box's text: "1st Fennwick" and the program's version on its first line.
QString AboutText();

void ShowAboutBox(QWidget* parent);
