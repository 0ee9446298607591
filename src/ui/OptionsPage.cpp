/*
 * Turns a SheetState into a page of widgets and writes the widgets' values back into one. The
 * constructor calls the Build functions, which also set the member pointers that Store and
 * FieldWidget use later. Edit fields are passed on as typed, without parsing numbers here, while
 * the two radio groups travel as the indexes 0 to 2.
 */
#include "ui/OptionsPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/SheetWidgets.h"

namespace {

constexpr int kNumberChars = 10;
constexpr int kCredentialChars = 255;

}  // namespace

OptionsPage::OptionsPage(const SheetState& initial, QWidget* parent) : SheetPage(parent) {
    setObjectName(QStringLiteral("OptionsPage"));
    auto* top = new QHBoxLayout;
    top->addWidget(BuildDownloadAndSearch(initial));
    top->addWidget(BuildAuthentication(initial));
    auto* choices = new QHBoxLayout;
    // The position of a caption is the value of linkScope: 0 is all pages, 1 inside the website, 2
    // under the sub-folder. Reordering the captions would change what existing values mean.
    choices->addWidget(BuildChoice(
        QStringLiteral("Scan links  ..."),
        {QStringLiteral("from &all the pages available"), QStringLiteral("&inside the website"),
         QStringLiteral("under the su&b-folder")},
        initial.linkScope, m_scanlinks));
    // Positions are values here too: existingFiles 1 means overwrite.
    choices->addWidget(
        BuildChoice(QStringLiteral("If a matching file exists..."),
                    {QStringLiteral("sa&ve as another file"), QStringLiteral("&overwrite directly"),
                     QStringLiteral("try to &resume download")},
                    initial.existingFiles, m_ifoverwrite));
    m_restoreDirs =
        TickBox(QStringLiteral("Restore source dire&ctories"), initial.restoreDirs, this);
    m_retryFailed = TickBox(QStringLiteral("Re&try failed files and links when the project runs"),
                            initial.retryFailed, this);
    m_makeDefault =
        TickBox(QStringLiteral("&Make these settings the default"), initial.makeDefault, this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(choices);
    layout->addWidget(m_restoreDirs);
    layout->addWidget(m_retryFailed);
    layout->addWidget(m_makeDefault);
    layout->addStretch(1);
}

QWidget* OptionsPage::BuildDownloadAndSearch(const SheetState& initial) {
    auto* group = new QGroupBox(QStringLiteral("Download and search"), this);
    m_simuldownload = LimitedEdit(initial.maxDownloads, kNumberChars, group);
    m_depth = LimitedEdit(initial.depth, kNumberChars, group);
    auto* form = new QFormLayout(group);
    // The row label becomes the buddy of its field, so Alt with the marked letter focuses the
    // field. The marked letters on this page all differ; a new one should not repeat any of them.
    form->addRow(QStringLiteral("&Simultaneous downloads"), m_simuldownload);
    form->addRow(QStringLiteral("Search &depth"), m_depth);
    return group;
}

QWidget* OptionsPage::BuildAuthentication(const SheetState& initial) {
    auto* group = new QGroupBox(QStringLiteral("Authentication"), this);
    m_username = LimitedEdit(initial.username, kCredentialChars, group);
    m_password = LimitedEdit(initial.password, kCredentialChars, group);
    m_password->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("&User name:"), m_username);
    form->addRow(QStringLiteral("Pass&word:"), m_password);
    return group;
}

QWidget* OptionsPage::BuildChoice(const QString& title, const std::array<QString, 3>& captions,
                                  int value, QButtonGroup*& group) {
    auto* box = new QGroupBox(title, this);
    auto* layout = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    for (int id = 0; id < 3; ++id) {
        auto* radio = new QRadioButton(captions[static_cast<std::size_t>(id)], box);
        // A value outside 0 to 2 matches no id and leaves all three buttons unchecked.
        radio->setChecked(id == value);
        group->addButton(radio, id);
        layout->addWidget(radio);
    }
    return box;
}

void OptionsPage::Store(SheetState& state) const {
    state.maxDownloads = m_simuldownload->text().toStdString();
    state.depth = m_depth->text().toStdString();
    state.username = m_username->text().toStdString();
    state.password = m_password->text().toStdString();
    // checkedId() is -1 when no button is checked, so an initial value of 5 that the user leaves
    // alone comes back as 0, the first choice.
    state.linkScope = std::max(0, m_scanlinks->checkedId());
    state.existingFiles = std::max(0, m_ifoverwrite->checkedId());
    state.restoreDirs = m_restoreDirs->isChecked();
    state.retryFailed = m_retryFailed->isChecked();
    state.makeDefault = m_makeDefault->isChecked();
}

// Each field handled here has a single widget, so the index is ignored. Returning nullptr makes
// ProjectSettingsDialog::ShowFailure go on to the next page.
QWidget* OptionsPage::FieldWidget(SheetField field, int) const {
    switch (field) {
        case SheetField::SimulDownload:
            return m_simuldownload;
        case SheetField::Depth:
            return m_depth;
        case SheetField::UserName:
            return m_username;
        case SheetField::Password:
            return m_password;
        default:
            return nullptr;
    }
}
