#include "ui/ProjectSettingsDialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/FileTypesPage.h"
#include "ui/GeneralPage.h"
#include "ui/OptionsPage.h"
#include "ui/UiHooks.h"

ProjectSettingsDialog::ProjectSettingsDialog(const Workspace& workspace, const SheetState& initial,
                                             bool editMode, QWidget* parent)
    : QDialog(parent),
      m_editMode(editMode),
      m_initial(initial),
      m_tabs(new QTabWidget(this)),
      m_general(new GeneralPage(workspace, initial, editMode)),
      m_fileType(new FileTypesPage(initial)),
      m_option(new OptionsPage(initial)),
      m_pages{m_general, m_fileType, m_option} {
    setObjectName(QStringLiteral("ProjectSettingsDialog"));
    setWindowTitle(editMode ? QStringLiteral("Setting project") : QStringLiteral("New project"));
    m_tabs->addTab(m_general, QStringLiteral("General"));
    m_tabs->addTab(m_fileType, QStringLiteral("File type"));
    m_tabs->addTab(m_option, QStringLiteral("Option"));
    connect(m_tabs, &QTabWidget::currentChanged, this, &ProjectSettingsDialog::OnPageChanged);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    // The first field to type in: the start URL in new mode, the directory in edit mode.
    (editMode ? m_general->DirectoryEdit() : m_general->StartUrlEdit())->setFocus();
}

SheetState ProjectSettingsDialog::State() const {
    SheetState state = m_initial;
    for (const SheetPage* page : m_pages)
        page->Store(state);
    return state;
}

bool ProjectSettingsDialog::CheckPage(int index) {
    SheetPage* page = m_pages.at(static_cast<std::size_t>(index));
    const std::optional<SheetFailure> failure = page->Check(State(), m_editMode);
    if (!failure)
        return true;
    {
        const QSignalBlocker blocker(m_tabs);
        m_tabs->setCurrentIndex(index);
    }
    m_shownPage = index;
    ShowMessageBox(this, QString::fromStdString(failure->message), QStringLiteral("1st Fennwick"));
    if (QWidget* field = page->FieldWidget(failure->field, failure->index)) {
        field->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            edit->selectAll();
    }
    return false;
}

void ProjectSettingsDialog::OnPageChanged(int index) {
    const int left = m_shownPage;
    if (left == index)
        return;
    if (!CheckPage(left))
        return;
    m_shownPage = index;
}

void ProjectSettingsDialog::accept() {
    // The page on show first, then the others, so that no unchecked value leaves the sheet.
    if (!CheckPage(m_tabs->currentIndex()))
        return;
    for (int index = 0; index < static_cast<int>(m_pages.size()); ++index) {
        if (!CheckPage(index))
            return;
    }
    QDialog::accept();
}
