// Page "Option": downloads at once, depth, credentials, link scope, existing files and the
// retry and default choices.
#pragma once

#include <array>

#include "ui/SheetPage.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QRadioButton;

class OptionsPage final : public SheetPage {
    Q_OBJECT
  public:
    // Copies the values of initial into the widgets; no reference to it is kept.
    explicit OptionsPage(const SheetState& initial, QWidget* parent = nullptr);

    // Overwrites only the members edited on this page, so several pages can store into the same
    // state one after another.
    void Store(SheetState& state) const override;
    QWidget* FieldWidget(SheetField field, int index) const override;

    QLineEdit* SimulDownload() const { return m_simuldownload; }
    QLineEdit* Depth() const { return m_depth; }
    QLineEdit* UserName() const { return m_username; }
    QLineEdit* Password() const { return m_password; }
    QButtonGroup* ScanLinks() const { return m_scanlinks; }
    QButtonGroup* ExistingFile() const { return m_ifoverwrite; }
    QCheckBox* RestoreDirs() const { return m_restoreDirs; }
    QCheckBox* RetryFailed() const { return m_retryFailed; }
    QCheckBox* MakeDefault() const { return m_makeDefault; }

  private:
    QWidget* BuildDownloadAndSearch(const SheetState& initial);
    QWidget* BuildAuthentication(const SheetState& initial);
    // Returns the box for the layout and hands the button group back through group. The ids 0 to 2
    // follow the order of captions.
    QWidget* BuildChoice(const QString& title, const std::array<QString, 3>& captions, int value,
                         QButtonGroup*& group);

    // Null only until the constructor has run. The widgets belong to their Qt parents, so nothing
    // here deletes them.
    QLineEdit* m_simuldownload = nullptr;
    QLineEdit* m_depth = nullptr;
    QLineEdit* m_username = nullptr;
    QLineEdit* m_password = nullptr;
    QButtonGroup* m_scanlinks = nullptr;
    QButtonGroup* m_ifoverwrite = nullptr;
    QCheckBox* m_restoreDirs = nullptr;
    QCheckBox* m_retryFailed = nullptr;
    QCheckBox* m_makeDefault = nullptr;
};
