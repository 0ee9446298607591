// The commands of the menus, the toolbar and the accelerators, each with a fixed id.
#pragma once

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
