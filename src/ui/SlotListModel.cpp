#include "ui/SlotListModel.h"

#include <algorithm>

namespace {

const char* const kHeaders[] = {"url", "type", "status", "progress"};

const std::string& Column(const SlotTexts& texts, int column) {
    switch (column) {
        case 0:
            return texts.url;
        case 1:
            return texts.type;
        case 2:
            return texts.status;
        default:
            return texts.progress;
    }
}

}  // namespace

int SlotListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int SlotListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant SlotListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return QString::fromStdString(Column(Row(index.row()), index.column()));
}

QVariant SlotListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section > 3)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(kHeaders[section]);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

void SlotListModel::ApplySlot(int slot, const SlotTexts& texts) {
    if (slot < 0)
        return;
    const int count = rowCount();
    if (count < slot + 1) {
        const int at = std::min(slot, count);
        beginInsertRows({}, at, at);
        m_rows.insert(m_rows.begin() + at, SlotTexts{});
        endInsertRows();
    }
    if (slot >= rowCount())
        return;
    m_rows[static_cast<std::size_t>(slot)] = texts;
    Q_EMIT dataChanged(index(slot, 0), index(slot, 3));
}

void SlotListModel::Clear() {
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}
