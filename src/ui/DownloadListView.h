// The main view: the download list in report mode, one row per download slot, with an
// optional tiled picture behind the rows. The URL column takes the width the other columns
// leave and elides in the middle, so the file name stays in sight; the progress column is a
// bar. It also carries the project commands of the menus.
#pragma once

#include <QTreeView>

#include "ui/SlotListModel.h"
#include "ui/SlotNotices.h"

class Workspace;

class DownloadListView final : public QTreeView {
    Q_OBJECT
  public:
    // The commands work on workspace, which outlives the view.
    explicit DownloadListView(Workspace& workspace, QWidget* parent = nullptr);
    ~DownloadListView() override;

    // Slot changed, from any thread: merged, then drained on the window's thread.
    void PostSlotChanged(int slot);
    // Project done, from any thread.
    void PostProjectDone();

    void ClearRows() { m_model.Clear(); }
    const SlotListModel& Rows() const { return m_model; }

    // The tiled picture behind the rows; false (and no picture) when it cannot be read.
    bool SetBackgroundImage(const QString& path);
    void ClearBackgroundImage();
    const QString& BackgroundImage() const { return m_backgroundPath; }

    // The widths of the columns the user sizes (all but the URL column), in column order.
    QList<int> ColumnWidths() const;
    // Takes widths as ColumnWidths gave them; missing or unusable ones keep their width.
    void RestoreColumnWidths(const QList<int>& widths);

    // The commands of the menus and the toolbar (their enabling is the main window's).
    void OnNew();
    void OnOpen();
    void OnRun();
    void OnPause();
    void OnDelete();
    void OnManage();
    void OnCompactData();
    void OnCreateReport();
    void OnSelectBackground();
    void OnRestoreBackground();

  protected:
    bool event(QEvent* event) override;
    // A tiled picture does not move with the rows: the whole list is drawn again.
    void scrollContentsBy(int dx, int dy) override;

  private:
    void DrainSlotNotices();
    void RestoreStoredBackground();

    Workspace& m_workspace;
    SlotListModel m_model;
    SlotNotices m_notices;
    QString m_backgroundPath;
};
