/*
 * Lets the user edit a project's start URL, download directory and title, filled from one
 * SheetState and written back to another. The constructor creates the edits and settles which of
 * them are read-only. Browse changes only the text of the directory edit, so a chosen folder
 * reaches a SheetState no earlier than Store. FieldWidget leads from a sheet field to its edit.
 */
#include "ui/GeneralPage.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/Icons.h"
#include "ui/SheetWidgets.h"
#include "ui/UiHooks.h"

namespace {

constexpr int kStartUrlChars = 254;
constexpr int kDirectoryChars = 260;
constexpr int kTitleChars = 100;

// The group has no parent yet; it gets one when the caller adds it to the page's layout. The
// stretch of 1 gives content the spare width, while extra keeps its own size.
QGroupBox* Group(const QString& title, QWidget* content, QWidget* extra = nullptr) {
    auto* group = new QGroupBox(title);
    auto* layout = new QHBoxLayout(group);
    layout->addWidget(content, 1);
    if (extra != nullptr)
        layout->addWidget(extra);
    return group;
}

// A read-only edit looks like the window behind it, so it does not invite typing.
void MakeReadOnly(QLineEdit* edit, bool readOnly) {
    edit->setReadOnly(readOnly);
    if (readOnly) {
        // A copy is changed and set again, because palette() gives read access only. Just the Base
        // brush is replaced, so the text keeps its colour.
        QPalette palette = edit->palette();
        palette.setBrush(QPalette::Base, palette.window());
        edit->setPalette(palette);
    }
}

}  // namespace

GeneralPage::GeneralPage(const SheetState& initial, bool editMode, QWidget* parent)
    : SheetPage(parent),
      m_startUrl(LimitedEdit(initial.startUrl, kStartUrlChars, this)),
      m_directory(LimitedEdit(initial.downloadDirectory, kDirectoryChars, this)),
      m_title(LimitedEdit(initial.title, kTitleChars, this)),
      m_browse(new QPushButton(CommandIcon("browse"), QStringLiteral("&Browse..."), this)) {
    setObjectName(QStringLiteral("GeneralPage"));
    // Edit mode keeps the project's title; its start URL stays once a run has walked it.
    MakeReadOnly(m_title, editMode);
    MakeReadOnly(m_startUrl, initial.startUrlReadOnly);
    connect(m_browse, &QPushButton::clicked, this, &GeneralPage::Browse);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Group(QStringLiteral("Input a start &url"), m_startUrl));
    layout->addWidget(
        Group(QStringLiteral("Specify a download &directory"), m_directory, m_browse));
    layout->addWidget(Group(QStringLiteral("Input project &title"), m_title));
    layout->addStretch(1);
}

void GeneralPage::Browse() {
    const std::optional<QString> chosen =
        ChooseDirectory(this, QStringLiteral("Choose the download directory"),
                        ExistingDirectoryOf(m_directory->text()));
    // No value and an empty value are two cases: the first ends quietly, the second is reported as
    // a failure. Both leave the directory as it was.
    if (!chosen)
        return;
    if (chosen->isEmpty()) {
        ShowMessageBox(this, QStringLiteral("Failed getting directory"),
                       QStringLiteral("1st Fennwick"), MessageIcon::Warning);
        return;
    }
    // On Windows C:/Data is shown as C:\Data; elsewhere the path stays unchanged.
    m_directory->setText(QDir::toNativeSeparators(*chosen));
}

// Copies the texts as they stand, read-only ones included, encoded as UTF-8.
void GeneralPage::Store(SheetState& state) const {
    state.startUrl = m_startUrl->text().toStdString();
    state.downloadDirectory = m_directory->text().toStdString();
    state.title = m_title->text().toStdString();
}

// The index is ignored because each field has a single widget here. Null means that the field is
// not on this page.
QWidget* GeneralPage::FieldWidget(SheetField field, int) const {
    switch (field) {
        case SheetField::StartUrl:
            return m_startUrl;
        case SheetField::DestinationPath:
            return m_directory;
        case SheetField::Title:
            return m_title;
        default:
            return nullptr;
    }
}
