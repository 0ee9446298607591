// The project settings sheet: the pages "General", "File type" and "Option" with OK and
// Cancel. A page is checked when it is left and when OK is pressed; a failure keeps that
// page open with the failing field focused. The acceptance check and the storing are the
// command's, after the sheet has closed with OK.
#pragma once

#include <QDialog>

#include <array>

#include "control/SheetState.h"

class QTabWidget;
class Workspace;
class SheetPage;
class GeneralPage;
class FileTypesPage;
class OptionsPage;

class ProjectSettingsDialog final : public QDialog {
    Q_OBJECT
  public:
    // New mode: "New project"; edit mode: "Setting project".
    // The title check reads the store of workspace.
    ProjectSettingsDialog(const Workspace& workspace, const SheetState& initial, bool editMode,
                          QWidget* parent = nullptr);

    // What the pages hold now.
    SheetState State() const;

    QTabWidget* Tabs() const { return m_tabs; }
    GeneralPage* General() const { return m_general; }
    FileTypesPage* FileType() const { return m_fileType; }
    OptionsPage* Option() const { return m_option; }

    void accept() override;

  private:
    // Checks page index; on a failure shows the message, selects the page, focuses the field.
    bool CheckPage(int index);
    void OnPageChanged(int index);

    bool m_editMode;
    SheetState m_initial;
    QTabWidget* m_tabs;
    GeneralPage* m_general;
    FileTypesPage* m_fileType;
    OptionsPage* m_option;
    std::array<SheetPage*, 3> m_pages{};
    int m_shownPage = 0;
};
