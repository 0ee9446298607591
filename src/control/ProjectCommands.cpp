#include "control/ProjectCommands.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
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
#include "store/Connection.h"
#include "store/DataUnit.h"
#include "store/DatabaseMaintenance.h"
#include "store/ProjectStore.h"
#include "store/StoreStartup.h"

namespace {

void ShowCheckMessage(std::string_view text) {
    CurrentFrontEnd().ShowMessage(text, kAppName, MessageIcon::None);
}

// The download directory exists afterwards, or its failure has been shown.
bool EnsureDownloadDirectory(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return true;
    errno = 0;
    if (MakeDirectoryPath(path) != 0)
        return true;
    const int code = errno != 0 ? errno : ENOENT;
    CurrentFrontEnd().ShowMessage(std::strerror(code), "Error", MessageIcon::Information);
    return false;
}

// Tables, master row, current record and defaults. True when the new row became current.
bool StoreNewProject(const SheetState& sheet, bool& madeCurrent) {
    const ProjectRecord values = ValuesToStore(sheet);
    return DataUnit([&] {
        CreateProjectTables(Connection(), values.title, values.startUrl);
        const int id = AppendMasterRow(Connection(), values);
        if (CurrentRunStatus().state != RUN_RUNNING) {
            CurrentProject() = ReadMasterRowByID(Connection(), id);
            madeCurrent = true;
        }
        if (sheet.makeDefault)
            StoreAsDefaults(Connection(), values);
    });
}

// Delete and Settings while another program runs a project on the database.
void RefuseChange(std::string_view what) {
    CurrentFrontEnd().ShowMessage(RunningElsewhereMessage(what), kAppName, MessageIcon::Warning);
}

bool SameTitle(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

void CountCurrentQueues() {
    RunStatus& status = CurrentRunStatus();
    DataUnit([&] {
        CountQueues(Connection(), CurrentProject().title, status.queued, status.downloaded);
    });
}

}  // namespace

SheetState BeginNewProject() {
    EditSettingsFlag() = 0;
    DataUnit([] { DefaultSettings() = ReadMasterRowByID(Connection(), kDefaultsRowID); });
    return InitialSheetState(DefaultSettings(), false, DataDirectory());
}

NewOutcome CreateProject(const SheetState& sheet, bool startWhenIdle) {
    // The page checks are the caller's, but no front-end may ever store the master table's
    // name as a project: its rows would be the template rows.
    if (auto message = MasterTitleMessage(sheet.title)) {
        ShowCheckMessage(*message);
        return NewOutcome::Rejected;
    }
    if (auto message = AcceptanceCheck(sheet)) {
        ShowCheckMessage(*message);
        return NewOutcome::Rejected;
    }
    if (!EnsureDownloadDirectory(sheet.downloadDirectory))
        return NewOutcome::Rejected;
    CurrentRunStatus().stopRaised.exchange(0);
    bool madeCurrent = false;
    StoreNewProject(sheet, madeCurrent);
    // A project whose row did not become current is never started: the run would work on
    // whatever project was current before.
    if (!madeCurrent)
        return NewOutcome::Stored;
    if (!startWhenIdle) {
        CurrentRunStatus().state.exchange(RUN_WAITING);
        CurrentFrontEnd().SetCaption(WaitingCaption(CurrentProject().title));
        return NewOutcome::Stored;
    }
    return StartFromNew() ? NewOutcome::Started : NewOutcome::NotStarted;
}

bool OpenProject(std::string_view title) {
    if (CurrentRunStatus().state == RUN_RUNNING)
        return false;
    if (LoadProjectByTitle(OpenStore(), CurrentProject(), title) == 0)
        return false;
    CurrentFrontEnd().SetCaption(WaitingCaption(CurrentProject().title));
    CurrentRunStatus().state.exchange(RUN_WAITING);
    CountCurrentQueues();
    return true;
}

ChangeOutcome DeleteCurrentProject() {
    const int state = CurrentRunStatus().state;
    if (state == RUN_NONE)
        return ChangeOutcome::Failed;
    if (state == RUN_RUNNING) {
        // The run stops first (which releases the lock); the project goes once it is over.
        PauseProject([] { DeleteCurrentProject(); });
        return ChangeOutcome::Pending;
    }
    WaitCursor wait;
    const ProjectChangeLock lock(DataDirectory());
    if (!lock.held()) {
        RefuseChange("the project was not deleted");
        return ChangeOutcome::RunningElsewhere;
    }
    if (DropProject(CurrentProject().title)) {
        CurrentFrontEnd().SetCaption(std::string(kNoProject));
        CurrentRunStatus().state.exchange(RUN_NONE);
        return ChangeOutcome::Done;
    }
    // The master row survived: the project is still there, opened, and can be deleted again.
    CurrentFrontEnd().SetCaption(WaitingCaption(CurrentProject().title));
    CurrentRunStatus().state.exchange(RUN_WAITING);
    return ChangeOutcome::Failed;
}

bool ManageRun(std::string_view title) {
    if (CurrentRunStatus().state == RUN_RUNNING)
        return false;
    if (LoadProjectByTitle(OpenStore(), CurrentProject(), title) == 0)
        return false;
    CountCurrentQueues();
    return RunProject();
}

ChangeOutcome DeleteListedProject(std::string_view title) {
    const bool isCurrent =
        CurrentRunStatus().state != RUN_NONE && SameTitle(title, CurrentProject().title);
    if (isCurrent && CurrentRunStatus().state == RUN_RUNNING)
        return ChangeOutcome::RunningHere;
    const ProjectChangeLock lock(DataDirectory());
    if (!lock.held()) {
        RefuseChange("the project was not deleted");
        return ChangeOutcome::RunningElsewhere;
    }
    DropProject(title);
    if (isCurrent) {
        // The current project is gone: nothing is left to run or report.
        CurrentRunStatus().state.exchange(RUN_NONE);
        CurrentFrontEnd().SetCaption(std::string(kNoProject));
    }
    return ChangeOutcome::Done;
}

std::optional<SheetState> BeginEditSettings(std::string_view title) {
    if (LoadProjectByTitle(OpenStore(), DefaultSettings(), title) == 0)
        return std::nullopt;
    return InitialSheetState(DefaultSettings(), true, DataDirectory());
}

ChangeOutcome StoreEditedSettings(const SheetState& sheet) {
    if (auto message = AcceptanceCheck(sheet)) {
        ShowCheckMessage(*message);
        return ChangeOutcome::Rejected;
    }
    const ProjectChangeLock lock(DataDirectory());
    if (!lock.held()) {
        RefuseChange("the settings were not stored");
        return ChangeOutcome::RunningElsewhere;
    }
    const ProjectRecord values = ValuesToStore(sheet);
    const bool stored = DataUnit([&] {
        UpdateMasterRow(Connection(), values);
        if (sheet.makeDefault)
            StoreAsDefaults(Connection(), values);
    });
    const bool isCurrent =
        CurrentRunStatus().state != RUN_NONE && SameTitle(sheet.title, CurrentProject().title);
    if (stored && isCurrent && CurrentRunStatus().state != RUN_RUNNING) {
        LoadProjectByTitle(OpenStore(), CurrentProject(), sheet.title);
    }
    return stored ? ChangeOutcome::Done : ChangeOutcome::Failed;
}

bool CompactData() {
    if (CurrentRunStatus().state == RUN_RUNNING)
        return false;
    // Compaction replaces the file: no other program may be running a project on it.
    const bool heldBefore = HoldsRunLock();
    if (!heldBefore && !AcquireRunLock(DataDirectory())) {
        CurrentFrontEnd().ShowMessage(RunLockHeldMessage(), kAppName, MessageIcon::Warning);
        return false;
    }
    WaitCursor wait;
    const bool compacted = CompactDatabase(OpenStore());
    if (!heldBefore)
        ReleaseRunLock();
    return compacted;
}

std::vector<std::string> SortedProjectTitles() {
    std::vector<std::string> titles;
    DataUnit([&] { titles = ProjectTitles(Connection()); });
    std::stable_sort(titles.begin(), titles.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) {
                                                return std::tolower(static_cast<unsigned char>(x)) <
                                                       std::tolower(static_cast<unsigned char>(y));
                                            });
    });
    return titles;
}
