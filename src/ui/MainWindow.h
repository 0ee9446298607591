// The main window: menus, accelerators, toolbar, the two status counters and the view.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include <map>
#include <memory>

#include "control/RunControl.h"
#include "ui/Commands.h"
#include "ui/FrontEndWindow.h"

class AccomplishedRequest;
class DownloadListView;
class QLabel;
class QMessageBox;
class Workspace;

class MainWindow final : public QMainWindow, public FrontEndWindow {
    Q_OBJECT
  public:
    // The commands work on workspace, which outlives the window.
    explicit MainWindow(Workspace& workspace);
    ~MainWindow() override;

    QWidget* Widget() override { return this; }
    DownloadListView* View() const override { return m_view; }
    QAction* Action(Command id) const { return m_actions.at(id); }

    // Enables the commands by the run state and the project count.
    void RefreshCommandStates();
    // Runs a command as its accelerator does: only when it is enabled.
    void TriggerIfEnabled(Command id);

    // "Accomplished!" for the scheduler's wait; closed again when a stop cancels it.
    void ShowAccomplished(const std::shared_ptr<AccomplishedRequest>& request) override;
    void CloseAccomplished() override;
    void OnProjectDoneCaption(const QString& title) override;

    QString FilesPaneText() const;
    QString QueuePaneText() const;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QAction* AddAction(Command id, const QString& text, const char* icon = nullptr,
                       const QString& toolTip = {});
    void BuildActions();
    void BuildMenus();
    void BuildToolBar();
    void BuildStatusBar();
    void BuildAccelerators();
    void ConnectCommands();
    void RunViewCommand(Command id);
    void UpdateStatusPanes();

    Workspace& m_workspace;
    DownloadListView* m_view;
    std::map<Command, QAction*> m_actions;
    QLabel* m_filesPane = nullptr;
    QLabel* m_queuePane = nullptr;
    CommandStates m_states;
    QPointer<QMessageBox> m_accomplishedBox;
};
