/*
 * Lets the user edit which file types and sizes a project takes, in three groups of controls.
 * Values enter once, from the initial state given to the constructor, and leave through Store; in
 * between only the widgets hold them. Each tick change runs ApplyEnabling over the whole page, so
 * no control needs a rule of its own elsewhere. FieldWidget finds the control for a sheet field,
 * so that a caller can point the user to it.
 */
#include "ui/FileTypesPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/SheetWidgets.h"

namespace {

// Limits in characters, not bytes: a text of 250 characters can take more than 250 bytes once
// Store has turned it into UTF-8.
constexpr int kPictureFilterChars = 250;
constexpr int kExtensionChars = 10;
constexpr int kFilterTextChars = 255;
constexpr int kNumberChars = 10;
// The minimum of template row 0, which every new project starts with (sizes never become
// defaults).
constexpr int kNewProjectMinimumKb = 16;

std::string Text(const QLineEdit* edit) {
    return edit->text().toStdString();
}

// The buddy ties the label to its edit, so the edit must exist first. Enabling is not shared
// through that tie, which is why ApplyEnabling sets both.
QLabel* LabelFor(const QString& text, QLineEdit* edit, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(edit);
    return label;
}

}  // namespace

// The order matters: the Build methods create the controls, the loop connects the boxes found, and
// the last call sets the first enabling.
FileTypesPage::FileTypesPage(const SheetState& initial, QWidget* parent) : SheetPage(parent) {
    setObjectName(QStringLiteral("FileTypesPage"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildPictures(initial));
    layout->addWidget(BuildOtherTypes(initial));
    layout->addWidget(BuildSizes(initial));
    layout->addStretch(1);
    // Finds the boxes inside the groups too, so a box that a Build method adds is connected
    // without a change here.
    for (QCheckBox* box : findChildren<QCheckBox*>()) {
        connect(box, &QCheckBox::toggled, this, &FileTypesPage::ApplyEnabling);
    }
    // The initial ticks were set before the connections, so no signal has run this yet.
    ApplyEnabling();
}

QWidget* FileTypesPage::BuildPictures(const SheetState& initial) {
    auto* group = new QGroupBox(QStringLiteral("For pictures"), this);
    m_pictures = TickBox(QStringLiteral("&Pictures"), initial.pictures, group);
    m_pictureFilter = TickBox(QStringLiteral("&Filter text"), initial.pictureFilter, group);
    m_pictureFilterText = LimitedEdit(initial.pictureFilterText, kPictureFilterChars, group);
    LayOutInOneRow(group, {m_pictures, m_pictureFilter, m_pictureFilterText}, 2);
    return group;
}

// Stores the labels in m_rows beside the edits, because ApplyEnabling greys them together. It must
// fill every entry, since the loops over m_rows use the pointers unchecked.
QWidget* FileTypesPage::BuildOtherTypes(const SheetState& initial) {
    auto* group = new QGroupBox(QStringLiteral("For other file types"), this);
    auto* layout = new QGridLayout(group);
    m_otherTypes = TickBox(QStringLiteral("&Other types"), initial.otherTypes, group);
    // Takes the whole first line, across the five columns of the type rows.
    layout->addWidget(m_otherTypes, 0, 0, 1, 5);
    for (int row = 0; row < kSheetTypeRows; ++row) {
        const auto at = static_cast<std::size_t>(row);
        TypeRow& controls = m_rows[at];
        // The caption counts from 1, the arrays from 0: typeTicked[0] belongs to "Type 1".
        controls.ticked =
            TickBox(QStringLiteral("Type &%1").arg(row + 1), initial.typeTicked[at], group);
        controls.extension = LimitedEdit(initial.extension[at], kExtensionChars, group);
        controls.filterText = LimitedEdit(initial.filterText[at], kFilterTextChars, group);
        controls.extensionLabel = LabelFor(QStringLiteral("Extension"), controls.extension, group);
        controls.filterLabel = LabelFor(QStringLiteral("Filter text"), controls.filterText, group);
        const int line = row + 1;
        layout->addWidget(controls.ticked, line, 0);
        layout->addWidget(controls.extensionLabel, line, 1);
        layout->addWidget(controls.extension, line, 2);
        layout->addWidget(controls.filterLabel, line, 3);
        layout->addWidget(controls.filterText, line, 4);
    }
    // Filter texts may be far longer than extensions, so their column gets the spare width.
    layout->setColumnStretch(4, 1);
    return group;
}

// Both sizes are edited as text of up to ten characters, with nothing here to keep them numeric or
// the minimum below the maximum.
QWidget* FileTypesPage::BuildSizes(const SheetState& initial) {
    auto* group = new QGroupBox(QStringLiteral("For all file types"), this);
    m_maxTicked = TickBox(QStringLiteral("Ma&ximum size(KB)"), initial.maxTicked, group);
    m_maxKb = LimitedEdit(initial.maxKb, kNumberChars, group);
    m_minTicked = TickBox(QStringLiteral("Mi&nimum size(KB)"), initial.minTicked, group);
    m_minKb = LimitedEdit(initial.minKb, kNumberChars, group);
    // Reads "a new project starts at 16 KB". The constant feeds only this sentence: the minimum in
    // the edit comes from the initial state, so changing the constant alone changes no project.
    auto* note =
        new QLabel(QStringLiteral("Smaller files are skipped; a new project starts at %1 KB.")
                       .arg(kNewProjectMinimumKb),
                   group);
    note->setObjectName(QStringLiteral("MinimumNote"));
    note->setWordWrap(true);
    QGridLayout* layout = LayOutInOneRow(group, {m_maxTicked, m_maxKb, m_minTicked, m_minKb});
    // Placed after the controls so that columnCount() already covers them; the note then spans the
    // full width of the second line.
    layout->addWidget(note, 1, 0, 1, layout->columnCount());
    return group;
}

// Works out everything from the current ticks and remembers nothing, so it can run at any time
// after the controls exist. Texts and ticks are left alone: unticking Pictures disables the filter
// but does not clear it.
void FileTypesPage::ApplyEnabling() {
    const bool pictures = m_pictures->isChecked();
    m_pictureFilter->setEnabled(pictures);
    m_pictureFilterText->setEnabled(pictures && m_pictureFilter->isChecked());
    const bool others = m_otherTypes->isChecked();
    for (const TypeRow& row : m_rows) {
        // The type box depends on Other types alone; if it also depended on its own tick, an
        // unticked row could never be ticked again.
        row.ticked->setEnabled(others);
        // A row's labels follow its edits, so a disabled row reads as disabled.
        const bool rowOn = others && row.ticked->isChecked();
        row.extensionLabel->setEnabled(rowOn);
        row.extension->setEnabled(rowOn);
        row.filterLabel->setEnabled(rowOn);
        row.filterText->setEnabled(rowOn);
    }
    // Each size depends on its own box only, whatever is ticked in the other groups.
    m_maxKb->setEnabled(m_maxTicked->isChecked());
    m_minKb->setEnabled(m_minTicked->isChecked());
}

// Writes each value as it stands, enabled or not, so a filter under an unticked box returns when
// the state is shown again. The texts are neither trimmed nor checked here.
void FileTypesPage::Store(SheetState& state) const {
    state.pictures = m_pictures->isChecked();
    state.pictureFilter = m_pictureFilter->isChecked();
    state.pictureFilterText = Text(m_pictureFilterText);
    state.otherTypes = m_otherTypes->isChecked();
    // Row n of the page goes to entry n of the three arrays, the same order in which
    // BuildOtherTypes read them.
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        state.typeTicked[row] = m_rows[row].ticked->isChecked();
        state.extension[row] = Text(m_rows[row].extension);
        state.filterText[row] = Text(m_rows[row].filterText);
    }
    state.maxTicked = m_maxTicked->isChecked();
    state.maxKb = Text(m_maxKb);
    state.minTicked = m_minTicked->isChecked();
    state.minKb = Text(m_minKb);
}

// Returns a widget the page still owns, or nullptr for a field that is not on this page.
QWidget* FileTypesPage::FieldWidget(SheetField field, int index) const {
    // Fields without rows may come with any index, so it is forced into range before use: -5 gives
    // row 0, and too large a value gives the last row.
    const auto row = static_cast<std::size_t>(std::clamp(index, 0, kSheetTypeRows - 1));
    switch (field) {
        // This field has no edit of its own, so the first box of the page stands for it.
        case SheetField::FileTypes:
            return m_pictures;
        case SheetField::PictureFilterText:
            return m_pictureFilterText;
        case SheetField::Extension:
            return m_rows[row].extension;
        case SheetField::FilterText:
            return m_rows[row].filterText;
        case SheetField::MaxKb:
            return m_maxKb;
        case SheetField::MinKb:
            return m_minKb;
        default:
            return nullptr;
    }
}
