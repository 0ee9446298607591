/*
 * Keeps the rows of the download list in step with the slots and paints the optional picture
 * behind them. The Post methods only queue events; event() handles these on the view's own thread,
 * where it copies slot readings into the model or clears it. A timer repaints the list as well,
 * whether or not notices arrive. The picture lives in the viewport's palette, and the view's own
 * palette stays plain.
 */
#include "ui/DownloadListView.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QPixmap>
#include <QTimer>

#include "control/RunControl.h"
#include "control/Workspace.h"
#include "run/RunStatus.h"
#include "run/SlotTable.h"
#include "store/DataUnit.h"
#include "store/ProjectStore.h"
#include "ui/BackgroundPicture.h"
#include "ui/ListEvents.h"
#include "ui/ProgressDelegate.h"

namespace {

// Gives a little over three repaints a second.
constexpr int kRedrawMilliseconds = 300;
// A remembered width outside these is taken for a broken one.
constexpr int kNarrowestColumn = 16;
constexpr int kWidestColumn = 4000;

}  // namespace

DownloadListView::DownloadListView(Workspace& workspace, QWidget* parent)
    : QTreeView(parent), m_workspace(workspace), m_model(this) {
    m_workspace.status().state.exchange(RUN_NONE);
    setModel(&m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Lets the view take one row's height for all instead of measuring each.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideMiddle);
    // The view does not take ownership of a delegate; the parent given here is what deletes it.
    setItemDelegateForColumn(kProgressColumn, new ProgressDelegate(this));
    // The spare width goes to the URL column below, not to the last one.
    header()->setStretchLastSection(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int column = 0; column < kSlotColumnCount; ++column)
        setColumnWidth(column, kSlotColumnWidths[column]);
    header()->setSectionResizeMode(kUrlColumn, QHeaderView::Stretch);

    auto* redraw = new QTimer(this);
    // qOverload picks the update() that takes no arguments.
    connect(redraw, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
    redraw->start(kRedrawMilliseconds);

    RestoreStoredBackground();
}

DownloadListView::~DownloadListView() = default;

// An event is queued only when Mark returns true, so a burst of changes need not fill the event
// queue. postEvent may be called from any thread and takes over the event.
void DownloadListView::PostSlotChanged(int slot) {
    if (m_notices.Mark(slot))
        QCoreApplication::postEvent(this, new QEvent(kSlotChangedEvent));
}

void DownloadListView::PostProjectDone() {
    QCoreApplication::postEvent(this, new QEvent(kProjectDoneEvent));
}

bool DownloadListView::event(QEvent* event) {
    if (event->type() == kSlotChangedEvent) {
        DrainSlotNotices();
        return true;
    }
    if (event->type() == kProjectDoneEvent) {
        m_model.Clear();
        return true;
    }
    return QTreeView::event(event);
}

// One event serves all the slots that Take returns, and the stop flag is looked at again for each
// of them.
void DownloadListView::DrainSlotNotices() {
    for (const int slot : m_notices.Take()) {
        // No row comes back while a stop is in progress or after Pause emptied the list.
        if (m_workspace.status().stopRaised.load() != 0)
            continue;
        // Read now and not when the notice was posted, so after several changes the row shows the
        // latest texts. The slot must be a valid index into texts.
        const SlotReading reading =
            m_workspace.slots().texts[static_cast<std::size_t>(slot)].Read();
        m_model.ApplySlot(slot, reading.texts, reading.bytes);
    }
}

// An unreadable file also removes the picture shown before, so the path and the display agree.
bool DownloadListView::SetBackgroundImage(const QString& path) {
    const QPixmap picture(path);
    if (picture.isNull()) {
        ClearBackgroundImage();
        return false;
    }
    // The view's own palette keeps the plain base colour the wash is made of.
    QPalette shown = palette();
    shown.setBrush(QPalette::Base,
                   QBrush(WashedBackgroundTile(picture, shown.color(QPalette::Base))));
    viewport()->setPalette(shown);
    // Set only after success: scrollContentsBy takes a non-empty path to mean that a picture is
    // shown.
    m_backgroundPath = path;
    return true;
}

void DownloadListView::ClearBackgroundImage() {
    // The view's palette was never changed, so handing it to the viewport takes the tile away.
    viewport()->setPalette(palette());
    m_backgroundPath.clear();
}

// The base class may shift pixels already drawn, which would drag the tile along. A plain
// background needs no extra repaint.
void DownloadListView::scrollContentsBy(int dx, int dy) {
    QTreeView::scrollContentsBy(dx, dy);
    if (!m_backgroundPath.isEmpty())
        viewport()->update();
}

QList<int> DownloadListView::ColumnWidths() const {
    QList<int> widths;
    for (int column = kUrlColumn + 1; column < kSlotColumnCount; ++column)
        widths << columnWidth(column);
    return widths;
}

// Entry at belongs to column kUrlColumn + 1 + at, and surplus entries are ignored. Given 10 and
// 120, the first is below 16 and leaves its column alone, while the second is applied to the next
// column.
void DownloadListView::RestoreColumnWidths(const QList<int>& widths) {
    for (int at = 0; at < widths.size() && kUrlColumn + 1 + at < kSlotColumnCount; ++at) {
        if (widths[at] >= kNarrowestColumn && widths[at] <= kWidestColumn)
            setColumnWidth(kUrlColumn + 1 + at, widths[at]);
    }
}

// An empty path or a file that no longer exists leaves the list plain, and the stored path is not
// changed.
void DownloadListView::RestoreStoredBackground() {
    std::string stored;
    DataUnit([&] { stored = ReadBackgroundPath(m_workspace.db()); });
    const QString path = QString::fromStdString(stored);
    if (!path.isEmpty() && QFileInfo::exists(path))
        SetBackgroundImage(path);
}
