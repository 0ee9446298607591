// The desktop program's own state file, apart from the settings file (which the program only
// reads): the window's layout and the project opened last, kept from one start to the next in
// $XDG_STATE_HOME/fennwick/window-state.conf (~/.local/state when XDG_STATE_HOME is unset or
// not an absolute path). A missing, corrupt or unwritable file never stops the program: what
// cannot be read is not restored, and what cannot be written is lost.
#pragma once

#include <QString>

#include "ui/WindowLayout.h"

struct WindowState {
    WindowLayout layout;
    QString lastProject;  // the title of the project current at the end; empty for none

    bool operator==(const WindowState&) const = default;
};

QString WindowStateFilePath();

// What the file at path holds; the parts it lacks or cannot give are empty.
WindowState ReadWindowState(const QString& path);
// False when the file could not be written.
bool WriteWindowState(const QString& path, const WindowState& state);
