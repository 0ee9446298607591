// The progress column of the download list as a bar: filled by the share of the file that
// has come, with the percentage and the byte counts on it. A file of unknown size has an empty
// bar with the bytes so far. The text keeps its contrast over the filled and the empty part.
#pragma once

#include <QRect>
#include <QString>
#include <QStyledItemDelegate>

#include "run/SlotTable.h"

Q_DECLARE_METATYPE(SlotBytes)

// The model's role for a progress cell's byte counts (a SlotBytes), which the bar is drawn from.
inline constexpr int kSlotBytesRole = Qt::UserRole + 1;

// 0 to 100, or -1 when the size is unknown or nothing has come yet.
int ProgressPercent(const SlotBytes& bytes);
// "45%  12,345 of 27,000 bytes", "12,345 bytes" for an unknown size, "" before the transfer.
QString ProgressBarText(const SlotBytes& bytes);
// The bar inside a cell, and the part of it that can fill.
QRect ProgressBarRect(const QRect& cell);
QRect ProgressFillArea(const QRect& cell);
// How much of the fill area of that width is filled.
int ProgressFilledWidth(const SlotBytes& bytes, int width);

class ProgressDelegate final : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // Tall enough for the text inside the bar's frame.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
