// The project settings sheet: the pages "General", "File type", "Option" and "Web" with OK and
// Cancel. The pages can be visited in any order; OK checks the whole sheet, including the
// acceptance check, and a failure keeps the sheet open, with every field as typed, on the
// page and field to correct. The storing is the command's, after the sheet has closed.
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
class WebPage;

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
    WebPage* Web() const { return m_web; }

    void accept() override;

  private:
    // Shows the failure's message over the page of its field, and focuses that field.
    void ShowFailure(const SheetFailure& failure);

    const Workspace& m_workspace;  // whose store the title check reads
    bool m_editMode;
    SheetState m_initial;
    QTabWidget* m_tabs;
    GeneralPage* m_general;
    FileTypesPage* m_fileType;
    OptionsPage* m_option;
    WebPage* m_web;
    std::array<SheetPage*, 4> m_pages{};
};
