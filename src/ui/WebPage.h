// Page "Web": responsive and lazy pictures, robots.txt, the per-host limits and the cookies.
#pragma once

#include "ui/SheetPage.h"

// Declarations are enough for the pointers below; code that uses a control includes its Qt header
// itself.
class QCheckBox;
class QLineEdit;
class QPushButton;

class WebPage final : public SheetPage {
    Q_OBJECT
  public:
    explicit WebPage(const SheetState& initial, QWidget* parent = nullptr);

    void Store(SheetState& state) const override;
    QWidget* FieldWidget(SheetField field, int index) const override;

    // The accessors lend out the live controls. They belong to the page's widget tree, so a caller
    // must not delete them.
    QCheckBox* ResponsivePictures() const { return m_responsivePictures; }
    QCheckBox* ObeyRobots() const { return m_obeyRobots; }
    QLineEdit* HostConnections() const { return m_hostConnections; }
    QLineEdit* HostDelay() const { return m_hostDelay; }
    QCheckBox* Cookies() const { return m_cookies; }
    QLineEdit* CookiesFile() const { return m_cookiesFile; }
    QPushButton* BrowseCookiesFile() const { return m_browse; }

  private:
    // Runs on a click of m_browse. It changes only the edit, so the chosen path reaches a
    // SheetState with the next Store.
    void Browse();

    // C++ initialises members in the order of declaration, so the constructor's list should keep
    // this order too.
    QCheckBox* m_responsivePictures = nullptr;
    QCheckBox* m_obeyRobots = nullptr;
    QLineEdit* m_hostConnections = nullptr;
    QLineEdit* m_hostDelay = nullptr;
    QCheckBox* m_cookies = nullptr;
    QLineEdit* m_cookiesFile = nullptr;
    QPushButton* m_browse = nullptr;
};
