#include "control/ProjectCommands.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "control/Captions.h"
#include "control/FrontEnd.h"
#include "control/ProjectDeletion.h"
#include "control/RunControl.h"
#include "control/RunLock.h"
#include "control/SheetState.h"
#include "control/Workspace.h"
#include "download/DirectoryPath.h"
#include "run/RunStatus.h"
#include "store/DataUnit.h"
#include "store/DatabaseMaintenance.h"
#include "store/ProjectStore.h"
#include "store/StartLink.h"
#include "store/StoreStartup.h"

namespace {

// Every box that says what is wrong carries the warning icon.
void ShowCheckMessage(FrontEnd& frontEnd, std::string_view text) {
    frontEnd.ShowMessage(text, kAppName, MessageIcon::Warning);
}

// The download directory exists afterwards, or its failure has been shown.
bool EnsureDownloadDirectory(FrontEnd& frontEnd, const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return true;
    errno = 0;
    if (MakeDirectoryPath(path) != 0)
        return true;
    const int code = errno != 0 ? errno : ENOENT;
    frontEnd.ShowMessage(std::strerror(code), "Error", MessageIcon::Warning);
    return false;
}

// Tables, master row, current record and defaults. True when the new row became current.
bool StoreNewProject(Workspace& workspace, const SheetState& sheet, bool& madeCurrent) {
    const ProjectRecord values = ValuesToStore(sheet);
    return DataUnit([&] {
        CreateProjectTables(workspace.db(), values.title, values.startUrl);
        const int id = AppendMasterRow(workspace.db(), values);
        if (workspace.status().state != RUN_RUNNING) {
            workspace.currentProject = ReadMasterRowByID(workspace.db(), id);
            madeCurrent = true;
        }
        if (sheet.makeDefault)
            StoreAsDefaults(workspace.db(), values);
    });
}

// Delete and Settings while another program runs a project on the database.
void RefuseChange(FrontEnd& frontEnd, std::string_view what) {
    frontEnd.ShowMessage(RunningElsewhereMessage(what), kAppName, MessageIcon::Warning);
}

bool SameTitle(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// The current project is gone: nothing is left to run or report, and the status bar's
// counters ("file(s)", "link(s) in queue", the crawl's pages and the run's bytes) count
// nothing.
void ForgetCurrentProject(Workspace& workspace) {
    RunStatus& status = workspace.status();
    status.state.exchange(RUN_NONE);
    status.queued = 0;
    status.downloaded = 0;
    status.BeginRunCounts();
    workspace.frontEnd().SetCaption(std::string(kNoProject));
}

// Delete asks first, naming the project; the downloaded files are not touched.
bool ConfirmDelete(FrontEnd& frontEnd, std::string_view title) {
    return frontEnd.Confirm("Delete the project \"" + std::string(title) +
                                "\" and everything recorded about it?\n"
                                "The downloaded files stay on disk.",
                            kAppName);
}

// The start URL the edited row keeps: the sheet's while no run has walked the start link
// (the link row follows it), else the stored one, since the links found are the crawl's.
std::string StartUrlToStore(Database& db, std::string_view storedUrl, const SheetState& sheet) {
    if (storedUrl == sheet.startUrl || !StartLinkPending(db, sheet.title))
        return std::string(storedUrl);
    SetStartLinkUrl(db, sheet.title, sheet.startUrl);
    return sheet.startUrl;
}

// Delete of the current project once the user has agreed.
ChangeOutcome DeleteConfirmedCurrentProject(Workspace& workspace) {
    const int state = workspace.status().state;
    if (state == RUN_NONE)
        return ChangeOutcome::Failed;
    if (state == RUN_RUNNING) {
        // The run stops first (which releases the lock); the project goes once it is over.
        PauseProject(workspace, [&workspace] { DeleteConfirmedCurrentProject(workspace); });
        return ChangeOutcome::Pending;
    }
    WaitCursor wait(workspace.frontEnd());
    EndFinishedRun(workspace);
    const ProjectChangeLock lock(workspace.runLock, workspace.dataDirectory());
    if (!lock.held()) {
        RefuseChange(workspace.frontEnd(), "the project was not deleted");
        return ChangeOutcome::RunningElsewhere;
    }
    if (DropProject(workspace.store(), workspace.currentProject.title)) {
        ForgetCurrentProject(workspace);
        return ChangeOutcome::Done;
    }
    // The master row survived: the project is still there, opened, and can be deleted again.
    workspace.frontEnd().SetCaption(WaitingCaption(workspace.currentProject.title));
    workspace.status().state.exchange(RUN_WAITING);
    return ChangeOutcome::Failed;
}

void CountCurrentQueues(Workspace& workspace) {
    RunStatus& status = workspace.status();
    DataUnit([&] {
        CountQueues(workspace.db(), workspace.currentProject.title, status.queued,
                    status.downloaded);
    });
}

}  // namespace

SheetState BeginNewProject(Workspace& workspace) {
    workspace.editSettings = 0;
    DataUnit(
        [&] { workspace.defaultSettings = ReadMasterRowByID(workspace.db(), kDefaultsRowID); });
    return InitialSheetState(workspace.defaultSettings, false, workspace.dataDirectory());
}

NewOutcome CreateProject(Workspace& workspace, const SheetState& sheet, bool startWhenIdle) {
    // The page checks are the caller's, but no front-end may ever store the master table's
    // name as a project: its rows would be the template rows.
    if (auto message = MasterTitleMessage(sheet.title)) {
        ShowCheckMessage(workspace.frontEnd(), *message);
        return NewOutcome::Rejected;
    }
    if (auto message = AcceptanceCheck(sheet)) {
        ShowCheckMessage(workspace.frontEnd(), *message);
        return NewOutcome::Rejected;
    }
    if (!EnsureDownloadDirectory(workspace.frontEnd(), sheet.downloadDirectory))
        return NewOutcome::Rejected;
    workspace.status().stopRaised.exchange(0);
    bool madeCurrent = false;
    StoreNewProject(workspace, sheet, madeCurrent);
    // A project whose row did not become current is never started: the run would work on
    // whatever project was current before.
    if (!madeCurrent)
        return NewOutcome::Stored;
    if (!startWhenIdle) {
        workspace.status().state.exchange(RUN_WAITING);
        workspace.frontEnd().SetCaption(WaitingCaption(workspace.currentProject.title));
        return NewOutcome::Stored;
    }
    return StartFromNew(workspace) ? NewOutcome::Started : NewOutcome::NotStarted;
}

bool OpenProject(Workspace& workspace, std::string_view title) {
    if (workspace.status().state == RUN_RUNNING)
        return false;
    if (LoadProjectByTitle(workspace.store(), workspace.currentProject, title) == 0)
        return false;
    workspace.frontEnd().SetCaption(WaitingCaption(workspace.currentProject.title));
    workspace.status().state.exchange(RUN_WAITING);
    CountCurrentQueues(workspace);
    return true;
}

ChangeOutcome DeleteCurrentProject(Workspace& workspace) {
    if (workspace.status().state == RUN_NONE)
        return ChangeOutcome::Failed;
    if (!ConfirmDelete(workspace.frontEnd(), workspace.currentProject.title))
        return ChangeOutcome::Declined;
    return DeleteConfirmedCurrentProject(workspace);
}

bool ManageRun(Workspace& workspace, std::string_view title) {
    if (workspace.status().state == RUN_RUNNING)
        return false;
    if (LoadProjectByTitle(workspace.store(), workspace.currentProject, title) == 0)
        return false;
    CountCurrentQueues(workspace);
    return RunProject(workspace);
}

ChangeOutcome DeleteListedProject(Workspace& workspace, std::string_view title) {
    const bool isCurrent =
        workspace.status().state != RUN_NONE && SameTitle(title, workspace.currentProject.title);
    if (isCurrent && workspace.status().state == RUN_RUNNING)
        return ChangeOutcome::RunningHere;
    if (!ConfirmDelete(workspace.frontEnd(), title))
        return ChangeOutcome::Declined;
    const WaitCursor wait(workspace.frontEnd());
    EndFinishedRun(workspace);
    const ProjectChangeLock lock(workspace.runLock, workspace.dataDirectory());
    if (!lock.held()) {
        RefuseChange(workspace.frontEnd(), "the project was not deleted");
        return ChangeOutcome::RunningElsewhere;
    }
    DropProject(workspace.store(), title);
    if (isCurrent)
        ForgetCurrentProject(workspace);
    return ChangeOutcome::Done;
}

std::optional<SheetState> BeginEditSettings(Workspace& workspace, std::string_view title) {
    if (LoadProjectByTitle(workspace.store(), workspace.defaultSettings, title) == 0)
        return std::nullopt;
    SheetState sheet =
        InitialSheetState(workspace.defaultSettings, true, workspace.dataDirectory());
    DataUnit([&] {
        sheet.startUrlReadOnly = !StartLinkPending(workspace.db(), workspace.defaultSettings.title);
    });
    return sheet;
}

ChangeOutcome StoreEditedSettings(Workspace& workspace, const SheetState& sheet) {
    if (auto message = AcceptanceCheck(sheet)) {
        ShowCheckMessage(workspace.frontEnd(), *message);
        return ChangeOutcome::Rejected;
    }
    const ProjectChangeLock lock(workspace.runLock, workspace.dataDirectory());
    if (!lock.held()) {
        RefuseChange(workspace.frontEnd(), "the settings were not stored");
        return ChangeOutcome::RunningElsewhere;
    }
    ProjectRecord values = ValuesToStore(sheet);
    ProjectRecord before;
    if (LoadProjectByTitle(workspace.store(), before, sheet.title) == 0)
        return ChangeOutcome::Failed;
    const bool stored = DataUnit([&] {
        values.startUrl = StartUrlToStore(workspace.db(), before.startUrl, sheet);
        UpdateMasterRow(workspace.db(), values);
        if (sheet.makeDefault)
            StoreAsDefaults(workspace.db(), values);
    });
    const bool isCurrent = workspace.status().state != RUN_NONE &&
                           SameTitle(sheet.title, workspace.currentProject.title);
    if (stored && isCurrent && workspace.status().state != RUN_RUNNING) {
        LoadProjectByTitle(workspace.store(), workspace.currentProject, sheet.title);
    }
    return stored ? ChangeOutcome::Done : ChangeOutcome::Failed;
}

std::optional<CompactedSizes> CompactData(Workspace& workspace) {
    if (workspace.status().state == RUN_RUNNING)
        return std::nullopt;
    EndFinishedRun(workspace);
    // Compaction replaces the file: no other program may be running a project on it.
    const bool heldBefore = workspace.runLock.Held();
    if (!heldBefore && !workspace.runLock.Acquire(workspace.dataDirectory())) {
        workspace.frontEnd().ShowMessage(RunLockHeldMessage(), kAppName, MessageIcon::Warning);
        return std::nullopt;
    }
    std::optional<CompactedSizes> compacted;
    {
        WaitCursor wait(workspace.frontEnd());
        compacted = CompactDatabase(workspace.store());
    }
    if (!heldBefore)
        workspace.runLock.Release();
    if (compacted)
        workspace.frontEnd().ShowMessage(CompactedMessage(*compacted), kAppName,
                                         MessageIcon::Information);
    else
        workspace.frontEnd().ShowMessage(kCompactFailedMessage, kAppName, MessageIcon::Warning);
    return compacted;
}

namespace {

// "N bytes", "N.N KB" or "N.N MB", in units of 1024.
std::string SizeText(std::uintmax_t bytes) {
    constexpr double kKilo = 1024.0;
    if (bytes < 1024)
        return std::to_string(bytes) + " bytes";
    const bool mega = bytes >= 1024 * 1024;
    const double value = static_cast<double>(bytes) / (mega ? kKilo * kKilo : kKilo);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, mega ? "MB" : "KB");
    return text;
}

}  // namespace

std::string CompactedMessage(const CompactedSizes& sizes) {
    if (sizes.after >= sizes.before)
        return "Compact Data is done: no space was freed (the database takes " +
               SizeText(sizes.after) + ").";
    return "Compact Data is done: " + SizeText(sizes.before - sizes.after) +
           " freed (the database went from " + SizeText(sizes.before) + " to " +
           SizeText(sizes.after) + ").";
}

std::vector<std::string> SortedProjectTitles(const Workspace& workspace) {
    std::vector<std::string> titles;
    DataUnit([&] { titles = ProjectTitles(workspace.db()); });
    std::stable_sort(titles.begin(), titles.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) {
                                                return std::tolower(static_cast<unsigned char>(x)) <
                                                       std::tolower(static_cast<unsigned char>(y));
                                            });
    });
    return titles;
}
