/*
 * Lets the user edit the settings for pictures, robots.txt, host limits and cookies. The
 * constructor fills the controls from the initial SheetState once; from then on the controls hold
 * the values, and Store copies them into a state. The numbers travel as text in both directions
 * and are not checked here. When a check elsewhere fails, FieldWidget gives the control that
 * belongs to the failed field.
 */
#include "ui/WebPage.h"

#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/Icons.h"
#include "ui/SheetWidgets.h"
#include "ui/UiHooks.h"

namespace {

// Limits the length, not the value: 9999999999 still fits, and Store hands it on as typed.
constexpr int kNumberChars = 10;
constexpr int kPathChars = 4096;

}  // namespace

// The controls start as children of the page. Adding them to the layout of a group box moves them
// under that box, which is itself a child of the page, so Qt still deletes them all with it.
WebPage::WebPage(const SheetState& initial, QWidget* parent)
    : SheetPage(parent),
      m_responsivePictures(TickBox(QStringLiteral("Res&ponsive and lazy pictures"),
                                   initial.responsivePictures, this)),
      m_obeyRobots(TickBox(QStringLiteral("Obey robots.t&xt"), initial.obeyRobots, this)),
      m_hostConnections(LimitedEdit(initial.hostConnections, kNumberChars, this)),
      m_hostDelay(LimitedEdit(initial.hostDelayMs, kNumberChars, this)),
      m_cookies(TickBox(QStringLiteral("&Keep cookies"), initial.cookies, this)),
      m_cookiesFile(LimitedEdit(initial.cookiesFile, kPathChars, this)),
      m_browse(new QPushButton(CommandIcon("browse"), QStringLiteral("&Browse..."), this)) {
    setObjectName(QStringLiteral("WebPage"));
    connect(m_browse, &QPushButton::clicked, this, &WebPage::Browse);

    auto* host = new QGroupBox(QStringLiteral("Each host"), this);
    auto* form = new QFormLayout(host);
    // addRow makes the label and ties it to the edit, so the shortcut letter after & moves the
    // focus into that edit.
    form->addRow(QStringLiteral("At most &N connections (0 = no limit)"), m_hostConnections);
    form->addRow(QStringLiteral("At least &D ms between requests"), m_hostDelay);

    auto* cookies = new QGroupBox(QStringLiteral("Cookies"), this);
    auto* cookiesLayout = new QVBoxLayout(cookies);
    cookiesLayout->addWidget(m_cookies);
    // Made without a parent; addLayout below hands it to the layout of the cookies group.
    auto* file = new QHBoxLayout;
    file->addWidget(m_cookiesFile, 1);
    file->addWidget(m_browse);
    cookiesLayout->addLayout(file);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_responsivePictures);
    layout->addWidget(m_obeyRobots);
    layout->addWidget(host);
    layout->addWidget(cookies);
    // Takes the spare height, so the controls stay together at the top.
    layout->addStretch(1);
}

// The dialog starts in the nearest existing directory of the path in the edit, so a stale or
// half-typed path still leads somewhere useful.
void WebPage::Browse() {
    const QString chosen = ChooseOpenFile(
        this, FileDialogRequest{QStringLiteral("Choose a cookies.txt file"),
                                QStringLiteral("Cookies (*.txt);;All Files (*)"), QString(),
                                ExistingDirectoryOf(m_cookiesFile->text())});
    // An empty result means cancelled and must not wipe the path already entered.
    if (!chosen.isEmpty())
        m_cookiesFile->setText(QDir::toNativeSeparators(chosen));
}

// Writes only the members this page shows; whatever else state holds stays as it was.
void WebPage::Store(SheetState& state) const {
    state.responsivePictures = m_responsivePictures->isChecked();
    state.obeyRobots = m_obeyRobots->isChecked();
    state.hostConnections = m_hostConnections->text().toStdString();
    state.hostDelayMs = m_hostDelay->text().toStdString();
    state.cookies = m_cookies->isChecked();
    state.cookiesFile = m_cookiesFile->text().toStdString();
}

// The index is ignored, because each field here has exactly one control.
QWidget* WebPage::FieldWidget(SheetField field, int) const {
    switch (field) {
        case SheetField::HostConnections:
            return m_hostConnections;
        case SheetField::HostDelay:
            return m_hostDelay;
        case SheetField::CookiesFile:
            return m_cookiesFile;
        default:
            return nullptr;
    }
}
