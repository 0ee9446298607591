/*
 * Offers the project titles in a list and keeps the selected one in m_title as the selection
 * moves, so it can still be read once the dialog has closed.
 */
#include "ui/OpenProjectDialog.h"

#include <QListWidget>
#include <QPushButton>

#include "ui/ProjectList.h"

OpenProjectDialog::OpenProjectDialog(const Workspace& workspace, QWidget* parent)
    : QDialog(parent),
      m_list(new QListWidget(this)),
      m_open(new QPushButton(QStringLiteral("&Open"), this)) {
    setObjectName(QStringLiteral("OpenProjectDialog"));
    setWindowTitle(QStringLiteral("Opening projects"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_open->setDefault(true);
    connect(m_open, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemSelectionChanged, this,
            [this] { m_title = SelectedTitle(m_list); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_list->count() > 0)
            accept();
    });

    LayOutProjectDialog(this, m_list, {m_open, cancel});

    FillProjectList(workspace, m_list);
    // Read directly too, without relying on the signal; an empty list gives an empty title here.
    m_title = SelectedTitle(m_list);
    m_list->setFocus();
}
