/*
 * Keeps one SlotReading per slot in m_rows and serves it to a Qt table view. ApplySlot is the way
 * in: it adds at most one row, stores the slot's texts and byte counts, and emits dataChanged, on
 * which a view asks data again. data answers by role, with strings for showing and reading aloud,
 * and with the raw counts under kSlotBytesRole. Row insertions and the reset in Clear stand
 * between the begin and end calls that Qt needs to keep its indexes right.
 */
#include "ui/SlotListModel.h"

#include <algorithm>

namespace {

// In SlotColumn order, because headerData uses the section as the index; a new column needs an
// entry here as well.
const char* const kHeaders[] = {"url", "type", "status", "progress"};

const std::string& Column(const SlotTexts& texts, int column) {
    switch (column) {
        case kUrlColumn:
            return texts.url;
        case kTypeColumn:
            return texts.type;
        case kStatusColumn:
            return texts.status;
        default:
            return texts.progress;
    }
}

}  // namespace

int SlotListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and the cells of a table have no rows below them.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int SlotListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kSlotColumnCount;
}

QVariant SlotListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const SlotReading& row = m_rows.at(static_cast<std::size_t>(index.row()));
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(Column(row.texts, column));
        case Qt::ToolTipRole:
            if (column == kUrlColumn && !row.texts.url.empty())
                return QString::fromStdString(row.texts.url);
            return {};
        case Qt::AccessibleTextRole:
            if (column == kProgressColumn)
                return ProgressBarText(row.bytes);
            return QString::fromStdString(Column(row.texts, column));
        case kSlotBytesRole:
            if (column == kProgressColumn)
                return QVariant::fromValue(row.bytes);
            return {};
        default:
            return {};
    }
}

QVariant SlotListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kSlotColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(kHeaders[section]);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

void SlotListModel::ApplySlot(int slot, const SlotTexts& texts, const SlotBytes& bytes) {
    if (slot < 0)
        return;
    const int count = rowCount();
    if (count < slot + 1) {
        // One call adds one row at most. With 2 rows, slot 5 gives at = 2, the list grows to 3,
        // and the check below drops the texts because row 5 still does not exist.
        const int at = std::min(slot, count);
        beginInsertRows({}, at, at);
        m_rows.insert(m_rows.begin() + at, SlotReading{});
        endInsertRows();
    }
    if (slot >= rowCount())
        return;
    m_rows[static_cast<std::size_t>(slot)] = SlotReading{texts, bytes};
    // The signal spans the whole row, since texts and counts were replaced together.
    Q_EMIT dataChanged(index(slot, 0), index(slot, kSlotColumnCount - 1));
}

void SlotListModel::Clear() {
    // An empty list needs no reset, which would make views drop their selection and scroll
    // position.
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}
