// The commands of the menus, the toolbar and the keys, each with a fixed id, and the one
// table that gives each its menu text, icon, tool tip and key.
#pragma once

#include <QKeyCombination>

#include <array>

enum Command : int {
    ID_PROJECT_NEW = 32771,
    ID_PROJECT_PAUSE = 32772,
    ID_PROJECT_MANAGE = 32774,
    ID_PROJECT_DELETE = 32775,
    ID_PROJECT_OPEN = 32776,
    ID_PROJECT_RUN = 32777,
    ID_TOOL_COMPACT = 32778,
    ID_TOOL_REPORT = 140,
    ID_BACKGROUND_SELECT = 173,
    ID_BACKGROUND_RESTORE = 174,
    ID_APP_EXIT = 57665,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
    ID_HELP_FINDER = 57667,
    ID_APP_ABOUT = 57664,
};

struct CommandEntry {
    Command id;
    const char* text;     // the menu text, with its mnemonic; the key is added to it
    const char* icon;     // the toolbar and menu picture (null: none)
    const char* toolTip;  // the toolbar button's tip (null: the text)
    QKeyCombination key;  // the key that triggers the command (empty: none)
};

// Every key is shown in its menu and triggers its command. None is a key of text editing
// (undo, cut, copy, paste, select all, delete), which a user may press out of habit: Compact
// Data, which rewrites the database, has no key at all.
inline constexpr std::array kCommandTable{
    CommandEntry{ID_PROJECT_NEW, "&New", "new", "New project", Qt::CTRL | Qt::Key_N},
    CommandEntry{ID_PROJECT_OPEN, "&Open", "open", "Open project", Qt::CTRL | Qt::Key_O},
    CommandEntry{ID_PROJECT_RUN, "&Run", "run", "Run project", Qt::CTRL | Qt::Key_R},
    CommandEntry{ID_PROJECT_PAUSE, "&Pause", "pause", "Pause project", Qt::CTRL | Qt::Key_P},
    CommandEntry{ID_PROJECT_DELETE, "&Delete", "delete", "Delete project", Qt::CTRL | Qt::Key_D},
    CommandEntry{ID_PROJECT_MANAGE, "&Manage", "manage", "Manage project", Qt::CTRL | Qt::Key_M},
    CommandEntry{ID_APP_EXIT, "E&xit", "exit", "Exit", Qt::CTRL | Qt::Key_Q},
    CommandEntry{ID_TOOL_COMPACT, "&Compact Data", "compact", nullptr, QKeyCombination()},
    CommandEntry{ID_TOOL_REPORT, "C&reate Report", "report", nullptr, QKeyCombination()},
    CommandEntry{ID_BACKGROUND_SELECT, "Select an image as background", nullptr, nullptr,
                 QKeyCombination()},
    CommandEntry{ID_BACKGROUND_RESTORE, "Restore to white screen", nullptr, nullptr,
                 QKeyCombination()},
    CommandEntry{ID_HELP_FINDER, "&Help Topics", "help", nullptr, QKeyCombination(Qt::Key_F1)},
    CommandEntry{ID_APP_ABOUT, "&About 1st Fennwick...", "about", "About", QKeyCombination()},
    CommandEntry{ID_VIEW_TOOLBAR, "&Toolbar", nullptr, nullptr, QKeyCombination()},
    CommandEntry{ID_VIEW_STATUS_BAR, "&Status Bar", nullptr, nullptr, QKeyCombination()},
};
