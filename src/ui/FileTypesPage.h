// Page "File type": pictures with their filter text, up to five further types by extension
// with their filter texts, and the size limits.
#pragma once

#include <array>

#include "ui/SheetPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;

// The page reads its start values from a SheetState and writes the user's choices back through
// Store.
class FileTypesPage final : public SheetPage {
    Q_OBJECT
  public:
    explicit FileTypesPage(const SheetState& initial, QWidget* parent = nullptr);

    // The const covers only the page's own members: the result goes into the caller's state, which
    // is passed by reference.
    void Store(SheetState& state) const override;
    QWidget* FieldWidget(SheetField field, int index) const override;

    // The widgets of one row of the further types. These are plain pointers, so copying or
    // dropping a TypeRow never deletes a widget.
    struct TypeRow {
        QCheckBox* ticked;
        QLineEdit* extension;
        QLineEdit* filterText;
        QLabel* extensionLabel;
        QLabel* filterLabel;
    };
    QCheckBox* Pictures() const { return m_pictures; }
    QCheckBox* PictureFilter() const { return m_pictureFilter; }
    QLineEdit* PictureFilterText() const { return m_pictureFilterText; }
    QCheckBox* OtherTypes() const { return m_otherTypes; }
    // Rows count from 0 and must stay below kSheetTypeRows. The cast turns a negative row into a
    // huge index, so at() throws std::out_of_range for -1 just as it does for kSheetTypeRows
    // itself.
    const TypeRow& Row(int row) const { return m_rows.at(static_cast<std::size_t>(row)); }
    QCheckBox* MaxTicked() const { return m_maxTicked; }
    QLineEdit* MaxKb() const { return m_maxKb; }
    QCheckBox* MinTicked() const { return m_minTicked; }
    QLineEdit* MinKb() const { return m_minKb; }

  private:
    QWidget* BuildPictures(const SheetState& initial);
    QWidget* BuildOtherTypes(const SheetState& initial);
    QWidget* BuildSizes(const SheetState& initial);
    // Enables the controls that depend on a ticked box.
    void ApplyEnabling();

    QCheckBox* m_pictures = nullptr;
    QCheckBox* m_pictureFilter = nullptr;
    QLineEdit* m_pictureFilterText = nullptr;
    QCheckBox* m_otherTypes = nullptr;
    // The braces set each pointer of each row to null, so a row not yet filled in never holds a
    // stray address.
    std::array<TypeRow, kSheetTypeRows> m_rows{};
    QCheckBox* m_maxTicked = nullptr;
    QLineEdit* m_maxKb = nullptr;
    QCheckBox* m_minTicked = nullptr;
    QLineEdit* m_minKb = nullptr;
};
