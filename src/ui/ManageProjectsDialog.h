// "Managing projects": runs, deletes or edits the settings of a project from the sorted
// list of titles. Delete and Settings work without closing the dialog.
#pragma once

#include <QDialog>

class QListWidget;
class Workspace;
class QPushButton;

class ManageProjectsDialog final : public QDialog {
    Q_OBJECT
  public:
    // The commands work on workspace, which outlives the dialog.
    explicit ManageProjectsDialog(Workspace& workspace, QWidget* parent = nullptr);

    QString Title() const { return m_title; }
    // True when the dialog ended with Run.
    bool RunRequested() const { return m_runRequested; }

    QListWidget* List() const { return m_list; }
    QPushButton* RunButton() const { return m_run; }
    QPushButton* DeleteButton() const { return m_delete; }
    QPushButton* SettingsButton() const { return m_settings; }

  private:
    void OnSelectionChanged();
    void OnDelete();
    void OnSettings();
    // While a project runs, it can be neither deleted nor edited here.
    void EnableForRunningProject();
    bool ProjectRuns() const;

    Workspace& m_workspace;
    QListWidget* m_list;
    QPushButton* m_run;
    QPushButton* m_delete;
    QPushButton* m_settings;
    QString m_title;
    bool m_runRequested = false;
};
