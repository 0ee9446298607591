// How far a stored project has come, as the project lists show it beside its title: never
// run, running, paused or done, with its file counts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class Workspace;

enum class ProjectPhase {
    NeverRun,  // only the start link, still queued, and no file
    Running,   // the project this program runs
    Paused,    // links or files are still queued
    Done,      // nothing is queued
};

struct ProjectStanding {
    ProjectPhase phase = ProjectPhase::NeverRun;
    int downloaded = 0;  // file rows "O", the placeholder "first" not counted
    int failed = 0;      // file rows "F"

    bool operator==(const ProjectStanding&) const = default;
};

// The standing of the project title of workspace's store; nullopt when its tables cannot be
// read.
std::optional<ProjectStanding> ReadProjectStanding(const Workspace& workspace,
                                                   std::string_view title);

// "never run", "running, 3 file(s)", "paused, 12 file(s), 2 failed", "done, 40 file(s)".
std::string StandingText(const ProjectStanding& standing);
