/*
 * Fills, draws and lays out the list of project titles. FillProjectList puts the title in the
 * item's text and the standing under kProjectStandingRole; StandingDelegate, installed by
 * LayOutProjectDialog, reads both when it paints. Keeping them apart lets SelectedTitle return the
 * bare title.
 */
#include "ui/ProjectList.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

#include "control/ProjectCommands.h"
#include "control/ProjectStanding.h"

namespace {

constexpr int kGap = 24;
constexpr int kPadding = 4;
constexpr int kWidestList = 640;

// Draws an entry's title on the left and its standing on the right, in a quieter colour.
class StandingDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString title = item.text;
        // The title is kept above and cleared here, so the style draws only the rest of the item,
        // such as the selection, and the text is drawn below.
        item.text.clear();
        const QWidget* widget = option.widget;
        const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

        const QString standing = index.data(kProjectStandingRole).toString();
        const QRect area = option.rect.adjusted(kPadding, 0, -kPadding, 0);
        const int standingWidth = option.fontMetrics.horizontalAdvance(standing);
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        // The text is drawn without the style's help, so the colours for a disabled list have to
        // be picked here.
        const QPalette::ColorGroup group =
            (option.state & QStyle::State_Enabled) != 0 ? QPalette::Normal : QPalette::Disabled;
        const QColor text =
            option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
        painter->save();
        painter->setFont(option.font);
        painter->setPen(text);
        // Reserves room for the standing so the two texts cannot overlap: with an area of 300 and
        // a standing of 80, the title gets 300 - 80 - 24 = 196.
        const QRect titleArea =
            area.adjusted(0, 0, standing.isEmpty() ? 0 : -(standingWidth + kGap), 0);
        painter->drawText(titleArea, Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(title, Qt::ElideMiddle, titleArea.width()));
        // On a selected row the standing keeps the highlighted text colour, since the placeholder
        // colour is not meant for the highlight background.
        QColor quiet = text;
        if (!selected)
            quiet = option.palette.color(group, QPalette::PlaceholderText);
        painter->setPen(quiet);
        painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter, standing);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QString standing = index.data(kProjectStandingRole).toString();
        if (!standing.isEmpty())
            size.rwidth() += kGap + option.fontMetrics.horizontalAdvance(standing);
        return size;
    }
};

QString StandingOf(const Workspace& workspace, const std::string& title) {
    const std::optional<ProjectStanding> standing = ReadProjectStanding(workspace, title);
    return standing ? QString::fromStdString(StandingText(*standing)) : QString();
}

}  // namespace

void FillProjectList(const Workspace& workspace, QListWidget* list) {
    // Refilling drops the old items and their selection; the first row is selected afterwards,
    // whichever was selected before.
    list->clear();
    int widest = 0;
    for (const std::string& title : SortedProjectTitles(workspace)) {
        auto* item = new QListWidgetItem(QString::fromStdString(title), list);
        const QString standing = StandingOf(workspace, title);
        item->setData(kProjectStandingRole, standing);
        if (!standing.isEmpty()) {
            // This role takes the place of the visible text for screen readers, so the title is
            // repeated in it.
            item->setData(Qt::AccessibleTextRole, item->text() + QStringLiteral(", ") + standing);
            item->setToolTip(standing);
        }
        const QFontMetrics metrics = list->fontMetrics();
        // A title of 150 and a standing of 80 need 150 + 24 + 80 + 16 = 270 pixels; a title of 600
        // would need 720 and meets the limit of 640 below.
        widest = std::max(widest, metrics.horizontalAdvance(item->text()) + kGap +
                                      metrics.horizontalAdvance(standing) + 4 * kPadding);
    }
    // Wide enough for the entries, up to a point; the titles are elided beyond it.
    list->setMinimumWidth(std::min(widest + list->frameWidth() * 2, kWidestList));
    if (list->count() > 0)
        list->setCurrentRow(0);
}

QString SelectedTitle(const QListWidget* list) {
    const QListWidgetItem* item = list->currentItem();
    // The current item can be unselected, for example after Ctrl+click, so being current is not
    // enough.
    return item != nullptr && item->isSelected() ? item->text() : QString();
}

void LayOutProjectDialog(QDialog* dialog, QListWidget* list,
                         std::initializer_list<QPushButton*> buttons) {
    // setItemDelegate does not take ownership; the list is made the parent so that the delegate is
    // deleted with it.
    list->setItemDelegate(new StandingDelegate(list));
    auto* label = new QLabel(QStringLiteral("&Project titles:"), dialog);
    label->setBuddy(list);
    auto* column = new QVBoxLayout;
    column->addWidget(label);
    column->addWidget(list);
    auto* buttonColumn = new QVBoxLayout;
    for (QPushButton* button : buttons)
        buttonColumn->addWidget(button);
    buttonColumn->addStretch(1);
    auto* layout = new QHBoxLayout(dialog);
    // The stretch gives extra width to the list and leaves the button column narrow.
    layout->addLayout(column, 1);
    layout->addLayout(buttonColumn);
}
