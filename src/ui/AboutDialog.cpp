/*
 * Builds the About text and shows it beside the program's picture in a modal box, whose widgets
 * last only for the one call.
 */
#include "ui/AboutDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ProgramVersion.h"
#include "ui/Icons.h"

namespace {

// Follows the line with the name and version.
const char* const kAboutText =
    "A web-site harvester: it follows the links of a site from a start URL and downloads "
    "the pictures and file types you choose into a folder of your own.\n\n"
    "All projects live in one encrypted database.";

}  // namespace

QString AboutText() {
    // The length goes with the data, so the version needs no terminating null.
    return QStringLiteral("1st Fennwick ") +
           QString::fromLatin1(kProgramVersion.data(), qsizetype(kProgramVersion.size())) +
           QStringLiteral("\n\n") + QString::fromLatin1(kAboutText);
}

void ShowAboutBox(QWidget* parent) {
    // Comes before the icon below, which is read from a resource path.
    LoadProgramResources();
    // Can live on the stack because exec() returns only once the box is closed; the child widgets
    // are deleted with it.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("AboutDialog"));
    dialog.setWindowTitle(QStringLiteral("About 1st Fennwick"));

    auto* picture = new QLabel(&dialog);
    picture->setPixmap(QIcon(QStringLiteral(":/about.svg")).pixmap(QSize(96, 96)));
    picture->setAlignment(Qt::AlignTop);
    auto* text = new QPlainTextEdit(AboutText(), &dialog);
    text->setReadOnly(true);
    text->setMinimumSize(320, 140);
    text->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    // The focus goes to OK rather than to the text, so the keyboard can close the box at once.
    buttons->button(QDialogButtonBox::Ok)->setFocus();

    // Created without a parent; addLayout below hands it to the dialog's layout.
    auto* row = new QHBoxLayout;
    row->addWidget(picture);
    row->addWidget(text, 1);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(row);
    layout->addWidget(buttons);
    dialog.exec();
}
