#include "ui/ManageProjectsDialog.h"

#include <QListWidget>
#include <QPushButton>

#include <algorithm>

#include "control/Captions.h"
#include "control/ProjectCommands.h"
#include "control/SheetState.h"
#include "control/Workspace.h"
#include "run/RunStatus.h"
#include "store/ProjectRecord.h"
#include "ui/ProjectList.h"
#include "ui/ProjectSettingsDialog.h"

ManageProjectsDialog::ManageProjectsDialog(Workspace& workspace, QWidget* parent)
    : QDialog(parent),
      m_workspace(workspace),
      m_list(new QListWidget(this)),
      m_run(new QPushButton(QStringLiteral("&Run"), this)),
      m_delete(new QPushButton(QStringLiteral("&Delete"), this)),
      m_settings(new QPushButton(QStringLiteral("&Settings"), this)) {
    setObjectName(QStringLiteral("ManageProjectsDialog"));
    setWindowTitle(QStringLiteral("Managing projects"));
    auto* quit = new QPushButton(QStringLiteral("&Quit"), this);
    m_run->setDefault(true);
    connect(m_run, &QPushButton::clicked, this, [this] {
        m_runRequested = true;
        accept();
    });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_delete, &QPushButton::clicked, this, &ManageProjectsDialog::OnDelete);
    connect(m_settings, &QPushButton::clicked, this, &ManageProjectsDialog::OnSettings);

    LayOutProjectDialog(this, m_list, {m_run, m_delete, m_settings, quit});

    FillProjectList(m_workspace, m_list);
    m_title = SelectedTitle(m_list);
    if (m_list->count() > 0)
        EnableForRunningProject();
    m_run->setEnabled(!ProjectRuns());
    connect(m_list, &QListWidget::itemSelectionChanged, this,
            &ManageProjectsDialog::OnSelectionChanged);
    m_list->setFocus();
}

bool ManageProjectsDialog::ProjectRuns() const {
    return m_workspace.status().state.load() == RUN_RUNNING;
}

void ManageProjectsDialog::EnableForRunningProject() {
    if (!ProjectRuns())
        return;
    const bool other = m_title != QString::fromStdString(m_workspace.currentProject.title);
    m_delete->setEnabled(other);
    m_settings->setEnabled(other);
}

void ManageProjectsDialog::OnSelectionChanged() {
    m_title = SelectedTitle(m_list);
    EnableForRunningProject();
}

void ManageProjectsDialog::OnDelete() {
    const int row = m_list->currentRow();
    // Project control asks first, then shows the wait cursor while it deletes.
    const ChangeOutcome outcome = DeleteListedProject(m_workspace, m_title.toStdString());
    // A refused or declined delete (the project runs, here or in another program, or the
    // user said no) leaves the entry.
    if (outcome == ChangeOutcome::RunningElsewhere || outcome == ChangeOutcome::RunningHere ||
        outcome == ChangeOutcome::Declined)
        return;
    // The focus goes back to the list, so that a second key press does not delete again.
    m_list->setFocus(Qt::OtherFocusReason);
    // The entry goes whatever became of the tables; a survivor comes back next time.
    delete m_list->takeItem(row);
    if (m_list->count() == 0) {
        m_title.clear();
        for (QPushButton* button : {m_run, m_delete, m_settings})
            button->setEnabled(false);
        return;
    }
    m_list->setCurrentRow(std::min(row, m_list->count() - 1));
    OnSelectionChanged();
}

void ManageProjectsDialog::OnSettings() {
    // The flag is 1 exactly while the Settings command runs, whatever its outcome.
    const EditSettingsScope editMode(m_workspace.editSettings);
    const std::optional<SheetState> initial = BeginEditSettings(m_workspace, m_title.toStdString());
    if (!initial)
        return;
    ProjectSettingsDialog sheet(m_workspace, *initial, true, this);
    if (sheet.exec() != QDialog::Accepted)
        return;
    StoreEditedSettings(m_workspace, sheet.State());
}
