/*
 * Runs the settings sheet over four pages that share one SheetState layout. State gathers their
 * values into a fresh copy, and accept passes that copy to CheckSheetOnOk. Without a failure the
 * dialog closes; with one, ShowFailure asks the pages in turn for the widget to correct.
 */
#include "ui/ProjectSettingsDialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/FileTypesPage.h"
#include "ui/GeneralPage.h"
#include "ui/OptionsPage.h"
#include "ui/UiHooks.h"
#include "ui/WebPage.h"

ProjectSettingsDialog::ProjectSettingsDialog(const Workspace& workspace, const SheetState& initial,
                                             bool editMode, QWidget* parent)
    : QDialog(parent),
      m_workspace(workspace),
      m_editMode(editMode),
      m_initial(initial),
      m_tabs(new QTabWidget(this)),
      m_general(new GeneralPage(initial, editMode)),
      m_fileType(new FileTypesPage(initial)),
      m_option(new OptionsPage(initial)),
      m_web(new WebPage(initial)),
      m_pages{m_general, m_fileType, m_option, m_web} {
    setObjectName(QStringLiteral("ProjectSettingsDialog"));
    setWindowTitle(editMode ? QStringLiteral("Setting project") : QStringLiteral("New project"));
    // The tabs must be added in the order of m_pages, because ShowFailure uses a position in that
    // array as the tab index. addTab also gives each page, created without a parent, its owner.
    m_tabs->addTab(m_general, QStringLiteral("General"));
    m_tabs->addTab(m_fileType, QStringLiteral("File type"));
    m_tabs->addTab(m_option, QStringLiteral("Option"));
    m_tabs->addTab(m_web, QStringLiteral("Web"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    // accept is virtual, so OK reaches the override below and its check.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    // The first field to type in: the start URL when it can change, else the directory.
    QLineEdit* first =
        initial.startUrlReadOnly ? m_general->DirectoryEdit() : m_general->StartUrlEdit();
    first->setFocus();
}

SheetState ProjectSettingsDialog::State() const {
    // Starting from m_initial keeps the original value of any member that no page writes.
    SheetState state = m_initial;
    for (const SheetPage* page : m_pages)
        page->Store(state);
    return state;
}

void ProjectSettingsDialog::ShowFailure(const SheetFailure& failure) {
    QWidget* field = nullptr;
    // Stops at the first page that returns a widget; m_option is at index 2, so a field found
    // there brings up the third tab. If no page has the field, the tab stays and only the message
    // is shown.
    for (int index = 0; index < static_cast<int>(m_pages.size()) && field == nullptr; ++index) {
        field =
            m_pages.at(static_cast<std::size_t>(index))->FieldWidget(failure.field, failure.index);
        if (field != nullptr)
            m_tabs->setCurrentIndex(index);
    }
    ShowMessageBox(this, QString::fromStdString(failure.message), QStringLiteral("1st Fennwick"),
                   MessageIcon::Warning);
    if (field != nullptr) {
        field->setFocus(Qt::OtherFocusReason);
        // Selecting the text lets the next typing replace it; other kinds of widget just get the
        // focus.
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            edit->selectAll();
    }
}

void ProjectSettingsDialog::accept() {
    // A rejected OK keeps the sheet open with everything as typed, on the field to correct.
    if (const std::optional<SheetFailure> failure =
            CheckSheetOnOk(m_workspace, State(), m_editMode)) {
        ShowFailure(*failure);
        return;
    }
    // The qualified call runs the base version, which closes the dialog; a plain accept() would
    // call this function again.
    QDialog::accept();
}
