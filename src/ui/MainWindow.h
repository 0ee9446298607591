// The main window: menus, accelerators, toolbar, the status panes (the two counters, the crawl,
// the speed of the run) and the view.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include <map>
#include <memory>

#include "control/RunControl.h"
#include "ui/Commands.h"
#include "ui/FrontEndWindow.h"
#include "ui/RunSpeedMeter.h"
#include "ui/WindowLayout.h"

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
    // "%d page(s) in work, %d walked": the crawl of the current run.
    QString CrawlPaneText() const;
    // The bytes, speed and time left of the run while it runs (RunSpeedMeter); "" otherwise.
    QString SpeedPaneText() const { return m_speed.Text(); }
    // Takes a sample of the run for the speed pane (the idle timer does, every 250 ms).
    void SampleRunSpeed(RunSpeedMeter::Clock::time_point now);

    // The geometry and the column widths, to keep for the next start.
    WindowLayout Layout() const;
    // Shows the window as layout puts it; with none (or none usable) maximised over its
    // FirstStartGeometry.
    void ShowWithLayout(const WindowLayout& layout);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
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
    QLabel* m_crawlPane = nullptr;
    QLabel* m_speedPane = nullptr;
    RunSpeedMeter m_speed;
    CommandStates m_states;
    QPointer<QMessageBox> m_accomplishedBox;
};
