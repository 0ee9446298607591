/*
 * Carries out each subcommand on the workspace it is given and turns the outcome into an exit
 * status. The new and settings commands fill a SheetState, pass it through PrepareSheet and hand
 * it to project control only when it has passed. Commands that name an existing project answer an
 * unknown title through NoSuchProject. The run lock is taken here by run, by compact and by new
 * unless it only stores; delete leaves that to project control.
 */
#include "cli/Subcommands.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/ExitCodes.h"
#include "cli/ForegroundRun.h"
#include "cli/SheetOptions.h"
#include "cli/TerminalFrontEnd.h"
#include "control/ProjectCommands.h"
#include "control/Report.h"
#include "control/RunControl.h"
#include "control/RunLock.h"
#include "control/Workspace.h"
#include "store/DataUnit.h"
#include "store/ProjectStore.h"
#include "store/StoreStartup.h"

namespace {

int NoSuchProject(const std::string& title) {
    // The master table's title gets its own message, but both cases end with the same status, so
    // callers can return this function's result directly.
    if (IsMasterTableTitle(title)) {
        PrintError("\"" + title + "\" is no project: \"quorvane\" is the name of the master table");
    } else {
        PrintError("no project has the title \"" + title + "\"");
    }
    return EXIT_FAILED;
}

bool ProjectExists(const Workspace& workspace, const std::string& title) {
    // The lookup fills a record, and a local one takes it so that workspace.currentProject stays
    // as it was. A result of 0 means that the title was not found.
    ProjectRecord ignored;
    return LoadProjectByTitle(workspace.store(), ignored, title) != 0;
}

// Only one run at a time works on a database.
bool TakeRunLock(Workspace& workspace) {
    if (workspace.runLock.Acquire(workspace.dataDirectory()))
        return true;
    PrintError(RunLockHeldMessage());
    return false;
}

bool HasOption(const Invocation& invocation, std::string_view name) {
    return std::any_of(invocation.options.begin(), invocation.options.end(),
                       [&](const ParsedOption& option) { return option.name == name; });
}

// The sheet's options (their values are checked already) and page checks: the exit status
// when they fail, which is a failed check on the data.
std::optional<int> PrepareSheet(const Workspace& workspace, const Invocation& invocation,
                                SheetState& sheet, bool editMode) {
    if (auto failure = ApplySheetOptions(invocation.options, sheet)) {
        PrintError(*failure);
        return EXIT_FAILED;
    }
    // The page checks come after the options, so that they judge the sheet with the options'
    // values in it.
    if (auto failure = CheckSheetPages(workspace, sheet, editMode)) {
        PrintError(SheetFailureMessage(*failure));
        return EXIT_FAILED;
    }
    return std::nullopt;
}

}  // namespace

int ListCommand(const Workspace& workspace) {
    // With no projects the loop prints nothing and the command still succeeds.
    for (const std::string& title : SortedProjectTitles(workspace))
        std::printf("%s\n", title.c_str());
    return EXIT_DONE;
}

int NewCommand(const Invocation& invocation, Workspace& workspace, TerminalFrontEnd& frontEnd) {
    SheetState sheet = BeginNewProject(workspace);
    sheet.title = invocation.arguments[0];
    sheet.startUrl = invocation.arguments[1];
    // A status comes back only on failure; nullopt lets the command go on.
    if (auto status = PrepareSheet(workspace, invocation, sheet, false))
        return *status;
    // As the desktop sheet: a start URL the crawl can load, or nothing is stored.
    if (auto failure = CheckStartUrl(sheet.startUrl)) {
        PrintError(SheetFailureMessage(*failure));
        return EXIT_FAILED;
    }
    if (HasOption(invocation, "--no-run")) {
        // Only Rejected counts as a failure when the project is just stored. The run below is
        // stricter: its start function reports success for Started alone.
        return CreateProject(workspace, sheet, false) == NewOutcome::Rejected ? EXIT_FAILED
                                                                              : EXIT_DONE;
    }
    // The lock comes before CreateProject, so a refusal ends the command without creating the
    // project.
    if (!TakeRunLock(workspace))
        return EXIT_FAILED;
    return RunInForeground(workspace, frontEnd,
                           [&] { return CreateProject(workspace, sheet) == NewOutcome::Started; });
}

int RunCommand(const Invocation& invocation, Workspace& workspace, TerminalFrontEnd& frontEnd) {
    const std::string& title = invocation.arguments[0];
    // A wrong title is reported before the lock is tried, so the user hears about the title even
    // while another program runs a project.
    if (!ProjectExists(workspace, title))
        return NoSuchProject(title);
    if (!TakeRunLock(workspace))
        return EXIT_FAILED;
    // The title is looked up again under the lock, since the project may have gone between the
    // first check and this point.
    if (!OpenProject(workspace, title))
        return NoSuchProject(title);
    return RunInForeground(workspace, frontEnd, [&] { return RunProject(workspace); });
}

int ReportCommand(const Invocation& invocation, Workspace& workspace) {
    const std::string& title = invocation.arguments[0];
    const std::string& file = invocation.arguments[1];
    // The record is loaded into workspace.currentProject because WriteReport below takes it from
    // there.
    if (LoadProjectByTitle(workspace.store(), workspace.currentProject, title) == 0)
        return NoSuchProject(title);
    // Cleared so that a value left by an earlier call is not reported as the reason. If the write
    // fails and errno is still 0, the message uses EACCES.
    errno = 0;
    if (!WriteReport(workspace.store(), workspace.currentProject, file)) {
        PrintError(file + ": " + std::strerror(errno != 0 ? errno : EACCES));
        return EXIT_FAILED;
    }
    return EXIT_DONE;
}

// Refusals and failed checks have shown their message through the front-end already.
int SettingsCommand(const Invocation& invocation, Workspace& workspace) {
    const std::string& title = invocation.arguments[0];
    // Declared before the edit begins and destroyed at whichever return is taken, so its scope
    // covers the failing paths as well as the successful one.
    EditSettingsScope editing(workspace.editSettings);
    std::optional<SheetState> sheet = BeginEditSettings(workspace, title);
    if (!sheet)
        return NoSuchProject(title);
    if (auto status = PrepareSheet(workspace, invocation, *sheet, true))
        return *status;
    const ChangeOutcome outcome = StoreEditedSettings(workspace, *sheet);
    if (outcome == ChangeOutcome::Done)
        return EXIT_DONE;
    if (outcome == ChangeOutcome::Failed)
        PrintError("the settings could not be stored");
    return EXIT_FAILED;
}

int DeleteCommand(const Invocation& invocation, Workspace& workspace) {
    const std::string& title = invocation.arguments[0];
    if (!ProjectExists(workspace, title))
        return NoSuchProject(title);
    // Project control takes the run lock: a project that another program runs must not
    // lose its tables under it.
    if (DeleteListedProject(workspace, title) != ChangeOutcome::Done)
        return EXIT_FAILED;
    // The outcome alone is not relied on: the title is looked up once more, and a project that is
    // still there makes the command fail.
    if (ProjectExists(workspace, title)) {
        PrintError("the project \"" + title + "\" could not be deleted");
        return EXIT_FAILED;
    }
    return EXIT_DONE;
}

int CompactCommand(Workspace& workspace) {
    // A lock that this workspace already holds is not acquired a second time.
    if (!workspace.runLock.Held() && !TakeRunLock(workspace))
        return EXIT_FAILED;
    // Either outcome has been said: the space freed, or that it could not be done.
    const bool compacted = CompactData(workspace).has_value();
    // Released whether or not compacting succeeded, and also when the lock was already held on
    // entry.
    workspace.runLock.Release();
    return compacted ? EXIT_DONE : EXIT_FAILED;
}
