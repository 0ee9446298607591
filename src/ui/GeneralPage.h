// Page "General": start URL, download directory (with a folder browser) and title.
#pragma once

#include "ui/SheetPage.h"

class QLineEdit;
class QPushButton;

class GeneralPage final : public SheetPage {
    Q_OBJECT
  public:
    // editMode locks only the title. The start URL follows initial.startUrlReadOnly, so either can
    // be locked without the other.
    GeneralPage(const SheetState& initial, bool editMode, QWidget* parent = nullptr);

    void Store(SheetState& state) const override;
    QWidget* FieldWidget(SheetField field, int index) const override;

    QLineEdit* StartUrlEdit() const { return m_startUrl; }
    QLineEdit* DirectoryEdit() const { return m_directory; }
    QLineEdit* TitleEdit() const { return m_title; }
    QPushButton* BrowseButton() const { return m_browse; }

  private:
    void Browse();

    // These have no default values: the constructor's initialiser list sets them before its body
    // makes edits read-only and connects the button.
    QLineEdit* m_startUrl;
    QLineEdit* m_directory;
    QLineEdit* m_title;
    QPushButton* m_browse;
};
