// The rows of the download list: row i shows the texts last copied from slot i.
#pragma once

#include <QAbstractTableModel>

#include <vector>

#include "run/SlotTable.h"

class SlotListModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Slot s changed: when the list has fewer than s + 1 rows, one empty row is inserted at
    // position s (appended when s lies beyond the end); then row s, if it exists, takes texts.
    void ApplySlot(int slot, const SlotTexts& texts);
    void Clear();
    const SlotTexts& Row(int row) const { return m_rows.at(static_cast<std::size_t>(row)); }

  private:
    std::vector<SlotTexts> m_rows;
};

// Column widths in pixels, in column order.
inline constexpr int kSlotColumnWidths[] = {320, 100, 100, 250};
