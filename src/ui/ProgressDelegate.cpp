/*
 * Draws a progress cell from the SlotBytes under kSlotBytesRole and works out the numbers for it.
 * ProgressPercent tells unknown, partial and complete sizes apart, and both the text and the
 * filled width build on its answer. Painting goes from the row background to the frame, the two
 * fills and last the text, once for each part. A cell whose bytes are not shown is painted as an
 * ordinary item.
 */
#include "ui/ProgressDelegate.h"

#include <QApplication>
#include <QLocale>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kCellMargin = 2;
constexpr int kTextPadding = 4;

QString Bytes(std::uint64_t count) {
    return QLocale().toString(static_cast<qulonglong>(count));
}

// The text in one colour, drawn only inside clip.
void DrawTextPart(QPainter* painter, const QRect& clip, const QRect& bar, const QColor& colour,
                  const QString& text) {
    if (clip.isEmpty())
        return;
    painter->save();
    // Intersecting keeps the drawing inside any clip already set on the painter.
    painter->setClipRect(clip, Qt::IntersectClip);
    painter->setPen(colour);
    // Centred in the whole bar, not in clip, so both passes place the letters identically and the
    // colours can change in the middle of a letter.
    painter->drawText(bar, Qt::AlignCenter, text);
    painter->restore();
}

}  // namespace

int ProgressPercent(const SlotBytes& bytes) {
    if (!bytes.shown || bytes.length == 0)
        return -1;
    if (bytes.total >= bytes.length)
        return 100;
    // Rounds down, so 100 appears only once total reaches length: 999 of 1,000 gives 99.
    return static_cast<int>(bytes.total * 100 / bytes.length);
}

QString ProgressBarText(const SlotBytes& bytes) {
    if (!bytes.shown)
        return {};
    const int percent = ProgressPercent(bytes);
    if (percent < 0)
        return QStringLiteral("%1 bytes").arg(Bytes(bytes.total));
    // The larger count is shown as the size, so 120 bytes received of an announced 100 read "100%
    // 120 of 120 bytes".
    return QStringLiteral("%1%  %2 of %3 bytes")
        .arg(percent)
        .arg(Bytes(bytes.total), Bytes(std::max(bytes.length, bytes.total)));
}

QRect ProgressBarRect(const QRect& cell) {
    return cell.adjusted(kCellMargin, kCellMargin, -kCellMargin, -kCellMargin);
}

// One pixel in from the bar on each side, which leaves the frame visible: a cell of 100 by 20 has
// a bar of 96 by 16 and a fill area of 94 by 14.
QRect ProgressFillArea(const QRect& cell) {
    return ProgressBarRect(cell).adjusted(1, 1, -1, -1);
}

int ProgressFilledWidth(const SlotBytes& bytes, int width) {
    const int percent = ProgressPercent(bytes);
    if (percent <= 0 || width <= 0)
        return 0;
    if (bytes.total >= bytes.length)
        return width;
    // Uses the exact share, not the rounded percentage: 12,345 of 27,000 over a width of 200 fills
    // 91 pixels, where 45% would fill 90. Below 1% nothing is filled, because of the return above.
    const double share = static_cast<double>(bytes.total) / static_cast<double>(bytes.length);
    return std::clamp(static_cast<int>(share * width), 0, width);
}

QSize ProgressDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const int needed = option.fontMetrics.height() + 2 * kCellMargin + 4;
    size.setHeight(std::max(size.height(), needed));
    return size;
}

void ProgressDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const auto bytes = index.data(kSlotBytesRole).value<SlotBytes>();
    if (!bytes.shown) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The row's own background (a selection) first, without its text.
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // Cleared after initStyleOption, which fills it in; otherwise the style would draw the text
    // beneath the bar.
    item.text.clear();
    const QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, option.widget);

    const QPalette& palette = option.palette;
    const QRect bar = ProgressBarRect(option.rect);
    const QRect area = ProgressFillArea(option.rect);
    const QRect filled(area.topLeft(),
                       QSize(ProgressFilledWidth(bytes, area.width()), area.height()));
    // right() is left + width - 1, so with nothing filled this starts at the area's left edge and
    // covers all of it.
    const QRect empty(filled.right() + 1, area.top(), area.width() - filled.width(), area.height());
    painter->save();
    painter->setPen(palette.color(QPalette::Mid));
    painter->setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom edges just outside the rectangle, hence the -1.
    painter->drawRect(bar.adjusted(0, 0, -1, -1));
    painter->fillRect(empty, palette.color(QPalette::Base));
    painter->fillRect(filled, palette.color(QPalette::Highlight));
    painter->setFont(option.font);
    const QString text = option.fontMetrics.elidedText(ProgressBarText(bytes), Qt::ElideRight,
                                                       area.width() - 2 * kTextPadding);
    DrawTextPart(painter, filled, area, palette.color(QPalette::HighlightedText), text);
    DrawTextPart(painter, empty, area, palette.color(QPalette::Text), text);
    painter->restore();
}
