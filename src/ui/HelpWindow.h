// The program's help: what each command, setting and column means, in a window of its own.
#pragma once

class QWidget;

// Shows the help window (one for the program; raised again when already open).
void ShowHelpWindow(QWidget* parent);
