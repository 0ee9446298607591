// The rows of the download list: row i shows the texts last copied from slot i.
#pragma once

#include <QAbstractTableModel>

#include <vector>

#include "run/SlotTable.h"
#include "ui/ProgressDelegate.h"

// The columns of the list, in order.
enum SlotColumn : int { kUrlColumn = 0, kTypeColumn, kStatusColumn, kProgressColumn };
inline constexpr int kSlotColumnCount = 4;

class SlotListModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // DisplayRole: the slot's texts. The URL column's tool tip is the whole URL; the progress
    // column reads its counts to a screen reader as its bar shows them.
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Slot s changed: when the list has fewer than s + 1 rows, one empty row is inserted at
    // position s (appended when s lies beyond the end); then row s, if it exists, takes texts
    // and the byte counts behind its progress text.
    void ApplySlot(int slot, const SlotTexts& texts, const SlotBytes& bytes = {});
    void Clear();
    const SlotTexts& Row(int row) const { return m_rows.at(static_cast<std::size_t>(row)).texts; }

  private:
    std::vector<SlotReading> m_rows;
};

// Column widths in pixels, in column order; the URL column takes what the others leave.
inline constexpr int kSlotColumnWidths[] = {320, 100, 100, 250};
