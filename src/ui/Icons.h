// The program's pictures, shipped in its resources: toolbar and menu icons, the program
// icon and the About picture.
#pragma once

#include <QIcon>

// Makes the resources of the desktop program available (once; safe to call again).
void LoadProgramResources();

// The icon of a command ("new", "open", "run", ...), drawn for this program.
QIcon CommandIcon(const char* name);
QIcon ProgramIcon();
