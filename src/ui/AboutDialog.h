// "About 1st Fennwick": the program's picture, a short text and OK.
#pragma once

class QWidget;

void ShowAboutBox(QWidget* parent);
