/*
 * Shows the help pages from the program's resources in a single window. The first call creates it,
 * later calls bring it forward, and closing deletes it, so the next call builds a new one.
 */
#include "ui/HelpWindow.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "ui/Icons.h"

namespace {

QDialog* CreateHelpWindow(QWidget* parent) {
    auto* window = new QDialog(parent);
    window->setObjectName(QStringLiteral("HelpWindow"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("1st Fennwick Help"));
    auto* browser = new QTextBrowser(window);
    browser->setObjectName(QStringLiteral("HelpText"));
    browser->setOpenExternalLinks(false);
    browser->setSource(QUrl(QStringLiteral("qrc:/help/index.html")));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    // A Close button has the reject role, so its click arrives as rejected.
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(browser);
    layout->addWidget(buttons);
    window->resize(720, 560);
    return window;
}

}  // namespace

void ShowHelpWindow(QWidget* parent) {
    LoadProgramResources();
    // The QPointer turns null when the closed dialog is deleted. The parent matters only to a call
    // that creates the window.
    static QPointer<QDialog> window;
    if (!window)
        window = CreateHelpWindow(parent);
    window->show();
    window->raise();
    window->activateWindow();
}
