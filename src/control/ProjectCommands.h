// The project commands without any window: New, Open, Delete, Manage's Run, the managing
// dialog's Delete and Settings, and Compact Data, each on the program's workspace. The dialogs
// stay with the front-end, which calls these with what the user chose; every message, caption
// and list change goes through the workspace's front-end.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/SheetState.h"
#include "store/DatabaseMaintenance.h"

class Workspace;

// Starts New: the workspace's defaultSettings take template row 0 (a failure leaves it as it was).
// Returns the sheet's starting values in new mode.
SheetState BeginNewProject(Workspace& workspace);

enum class NewOutcome {
    Rejected,    // a check failed (its message was shown); nothing was created
    Stored,      // tables and master row written; another project runs, so it only waits
    Started,     // stored, made current and started
    NotStarted,  // stored and made current, but the run could not start (e.g. run lock held)
};

// New after the sheet closed with OK: the acceptance check, the download directory (created
// when missing; its failure shows the system's message captioned "Error"), the tables, the
// master row, "Make these settings the default", and the start when nothing runs. The page
// checks are the caller's (the sheet runs them while it is open). startWhenIdle false only
// stores the project (the command line's --no-run).
NewOutcome CreateProject(Workspace& workspace, const SheetState& sheet, bool startWhenIdle = true);

// Open: loads the project, caption "Project %s is waiting", run state RUN_WAITING, counts
// the queues. False when no project has that title (then nothing changes).
bool OpenProject(Workspace& workspace, std::string_view title);

// The outcome of a command that changes a stored project (Delete, Settings).
enum class ChangeOutcome {
    Done,              // deleted or stored
    Rejected,          // a check failed and its message was shown; nothing changed
    RunningElsewhere,  // another program runs a project on the database (the run lock is
                       // held elsewhere); the message was shown; nothing changed
    RunningHere,       // the project runs in this program; the front-ends disable the command
    Pending,           // the project runs in this program: it is paused, then deleted once the
                       // pause is over
    Failed,            // a data step failed (silently, as data units do)
    Declined,          // the user answered no to the question before a delete; nothing changed
};

// Delete of the current project: asks the front-end first, naming the project (Declined when
// the answer is no); pauses it when it runs (Pending: the rest follows once the pause is
// over); then, under the run lock, drops what exists of its tables and its master row,
// caption "No project", run state RUN_NONE, the queued and downloaded counters 0. Never ends
// the program; when a step fails, the caption tells what is left. While another program runs
// a project on the database nothing is dropped (RunningElsewhere).
ChangeOutcome DeleteCurrentProject(Workspace& workspace);

// Manage's Run: loads the project, counts its queues and runs it.
bool ManageRun(Workspace& workspace, std::string_view title);

// The managing dialog's Delete: asks the front-end first (Declined when the answer is no),
// then under the run lock drops the tables and master rows of title (a failure ends the unit
// silently; the outcome is still Done). Refused for the project this program runs
// (RunningHere) and while another program runs one (RunningElsewhere).
ChangeOutcome DeleteListedProject(Workspace& workspace, std::string_view title);

// Settings in the managing dialog: loads the project into the workspace's defaultSettings and
// returns the sheet's starting values in edit mode; nullopt when it cannot be loaded. The
// start URL can be edited while no run has walked the project's start link.
std::optional<SheetState> BeginEditSettings(Workspace& workspace, std::string_view title);
// Settings after the sheet closed with OK: the acceptance check (its message shown on
// failure), then under the run lock the row update (ID and DefaultPath kept) and the
// defaults. A changed start URL is stored, with the start link, only while no run has walked
// that link; afterwards the stored one stays. The edited project's in-memory record is refreshed
// when it is current and not running.
ChangeOutcome StoreEditedSettings(Workspace& workspace, const SheetState& sheet);

// Compact Data (disabled while a project runs): compacts the database file, then says that it
// did and how much space it freed (CompactedMessage), or that it could not. The sizes when it
// compacted; nullopt when it did not (also while another program runs a project, which is
// said instead).
std::optional<CompactedSizes> CompactData(Workspace& workspace);
// "Compact Data is done: 40.0 KB freed (the database went from 120.0 KB to 80.0 KB)."
std::string CompactedMessage(const CompactedSizes& sizes);
inline constexpr std::string_view kCompactFailedMessage = "The database could not be compacted.";

// The titles for the project lists, in alphabetical order regardless of ASCII case (titles
// that differ only in case keep their stored order).
std::vector<std::string> SortedProjectTitles(const Workspace& workspace);
