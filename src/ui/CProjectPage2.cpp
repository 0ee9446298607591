/*
 * Shows the file type part of a sheet state as three groups of check boxes and edits. The
 * constructor fills the controls from the initial state, then connects the check boxes to
 * ApplyEnabling, which works out what can be edited. From then on the widgets hold the values
 * until Store copies them into a state. Check judges such a state rather than the widgets, and
 * FieldWidget leads from a sheet field back to its control.
 */
#include "ui/CProjectPage2.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Longest texts the edits take, in characters; they bound typed and initial texts alike.
constexpr int kPictureFilterChars = 250;
constexpr int kExtensionChars = 10;
constexpr int kFilterTextChars = 255;
constexpr int kNumberChars = 10;

// An initial text longer than maxChars is cut: with a limit of 10, a 12-character extension keeps
// its first 10, and Store then returns the short one.
QLineEdit* Edit(const std::string& text, int maxChars, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(maxChars);
    edit->setText(QString::fromStdString(text));
    return edit;
}

// The tick is set before the constructor connects the box, so filling the page does not call
// ApplyEnabling.
QCheckBox* Box(const QString& caption, bool ticked, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setChecked(ticked);
    return box;
}

// Gives UTF-8, which is also what fromStdString reads in Edit, so text outside ASCII survives the
// round trip.
std::string Text(const QLineEdit* edit) {
    return edit->text().toStdString();
}

}  // namespace

CProjectPage2::CProjectPage2(const SheetState& initial, QWidget* parent) : SheetPage(parent) {
    setObjectName(QStringLiteral("CProjectPage2"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildPictures(initial));
    layout->addWidget(BuildOtherTypes(initial));
    layout->addWidget(BuildSizes(initial));
    layout->addStretch(1);
    // findChildren also looks inside the groups, so it must run after the Build calls; a box added
    // later would need its own connection.
    for (QCheckBox* box : findChildren<QCheckBox*>()) {
        connect(box, &QCheckBox::toggled, this, &CProjectPage2::ApplyEnabling);
    }
    // Needed once by hand, because the boxes got their ticks before the connections existed.
    ApplyEnabling();
}

// The controls are children of the group and the group is a child of the page, so Qt deletes them
// all with the page.
QWidget* CProjectPage2::BuildPictures(const SheetState& initial) {
    auto* group = new QGroupBox(QStringLiteral("For pictures"), this);
    m_pictures = Box(QStringLiteral("&Pictures"), initial.pictures, group);
    m_pictureFilter = Box(QStringLiteral("&Filter text"), initial.pictureFilter, group);
    m_pictureFilterText = Edit(initial.pictureFilterText, kPictureFilterChars, group);
    auto* layout = new QGridLayout(group);
    layout->addWidget(m_pictures, 0, 0);
    layout->addWidget(m_pictureFilter, 0, 1);
    layout->addWidget(m_pictureFilterText, 0, 2);
    layout->setColumnStretch(2, 1);
    return group;
}

// Fills each entry of m_rows up to kSheetTypeRows. ApplyEnabling and Store go through the whole of
// m_rows, so this has to come before them.
QWidget* CProjectPage2::BuildOtherTypes(const SheetState& initial) {
    auto* group = new QGroupBox(QStringLiteral("For other file types"), this);
    auto* layout = new QGridLayout(group);
    m_otherTypes = Box(QStringLiteral("&Other types"), initial.otherTypes, group);
    // Spans the five columns that the type rows below use.
    layout->addWidget(m_otherTypes, 0, 0, 1, 5);
    for (int row = 0; row < kSheetTypeRows; ++row) {
        const auto at = static_cast<std::size_t>(row);
        TypeRow& controls = m_rows[at];
        // Users count from 1: index 0 reads "Type 1", with the 1 as its mnemonic.
        controls.ticked =
            Box(QStringLiteral("Type &%1").arg(row + 1), initial.typeTicked[at], group);
        controls.extension = Edit(initial.extension[at], kExtensionChars, group);
        controls.filterText = Edit(initial.filterText[at], kFilterTextChars, group);
        auto* extensionLabel = new QLabel(QStringLiteral("Extension"), group);
        auto* filterLabel = new QLabel(QStringLiteral("Filter text"), group);
        extensionLabel->setBuddy(controls.extension);
        filterLabel->setBuddy(controls.filterText);
        layout->addWidget(controls.ticked, row + 1, 0);
        layout->addWidget(extensionLabel, row + 1, 1);
        layout->addWidget(controls.extension, row + 1, 2);
        layout->addWidget(filterLabel, row + 1, 3);
        layout->addWidget(controls.filterText, row + 1, 4);
    }
    layout->setColumnStretch(4, 1);
    return group;
}

// The sizes stay plain text and the edits have no validator, so letters or an empty text can reach
// Store as typed.
QWidget* CProjectPage2::BuildSizes(const SheetState& initial) {
    auto* group = new QGroupBox(QStringLiteral("For all file types"), this);
    m_maxTicked = Box(QStringLiteral("Ma&ximum size(KB)"), initial.maxTicked, group);
    m_maxKb = Edit(initial.maxKb, kNumberChars, group);
    m_minTicked = Box(QStringLiteral("Mi&nimum size(KB)"), initial.minTicked, group);
    m_minKb = Edit(initial.minKb, kNumberChars, group);
    auto* layout = new QGridLayout(group);
    layout->addWidget(m_maxTicked, 0, 0);
    layout->addWidget(m_maxKb, 0, 1);
    layout->addWidget(m_minTicked, 0, 2);
    layout->addWidget(m_minKb, 0, 3);
    return group;
}

// An edit is enabled only when its own box and the box over the group, if there is one, are both
// ticked. With Other types off, a ticked type row is disabled but keeps its tick and texts, so
// ticking Other types again brings the row back as it was.
void CProjectPage2::ApplyEnabling() {
    const bool pictures = m_pictures->isChecked();
    m_pictureFilter->setEnabled(pictures);
    m_pictureFilterText->setEnabled(pictures && m_pictureFilter->isChecked());
    const bool others = m_otherTypes->isChecked();
    for (const TypeRow& row : m_rows) {
        row.ticked->setEnabled(others);
        row.extension->setEnabled(others && row.ticked->isChecked());
        row.filterText->setEnabled(others && row.ticked->isChecked());
    }
    m_maxKb->setEnabled(m_maxTicked->isChecked());
    m_minKb->setEnabled(m_minTicked->isChecked());
}

// Copies disabled controls too, so entries under an unticked box are kept; whoever reads the state
// must look at the ticks. Fields of the state not named here keep their values.
void CProjectPage2::Store(SheetState& state) const {
    state.pictures = m_pictures->isChecked();
    state.pictureFilter = m_pictureFilter->isChecked();
    state.pictureFilterText = Text(m_pictureFilterText);
    state.otherTypes = m_otherTypes->isChecked();
    // The same row indexes the state's arrays, so they need at least as many entries as m_rows.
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

// Only the state passed in counts, so Store must have run for the user's latest entries to be
// judged. The flag has no effect on this page.
std::optional<SheetFailure> CProjectPage2::Check(const SheetState& state, bool) const {
    return CheckFileTypePage(state);
}

// The index matters only for the fields that exist once per type row. A field that this page does
// not edit gives nullptr, which the caller must expect.
QWidget* CProjectPage2::FieldWidget(SheetField field, int index) const {
    // Clamped so that m_rows is never indexed out of range: -1 becomes row 0, and kSheetTypeRows
    // becomes the last row.
    const auto row = static_cast<std::size_t>(std::clamp(index, 0, kSheetTypeRows - 1));
    switch (field) {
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
