/*
 * Works out how far a stored project has come by counting rows in its link and file tables, then
 * words the result. ReadProjectStanding gathers its counts in one data unit and picks the phase
 * afterwards. StandingText needs only the finished struct, not the store.
 */
#include "control/ProjectStanding.h"

#include "control/Workspace.h"
#include "platform/Database.h"
#include "run/RunStatus.h"
#include "store/DataUnit.h"
#include "store/ProjectTables.h"

namespace {

int Count(Database& db, std::string_view sql) {
    return static_cast<int>(CountRows(db, sql));
}

int CountByStatus(Database& db, std::string_view table, char status) {
    return Count(db, SelectByStatus(table, status));
}

const char* PhaseText(ProjectPhase phase) {
    switch (phase) {
        case ProjectPhase::NeverRun:
            return "never run";
        case ProjectPhase::Running:
            return "running";
        case ProjectPhase::Paused:
            return "paused";
        // Leaves the switch so that the return below it also covers a value outside the enum.
        case ProjectPhase::Done:
            break;
    }
    return "done";
}

}  // namespace

std::optional<ProjectStanding> ReadProjectStanding(const Workspace& workspace,
                                                   std::string_view title) {
    ProjectStanding standing;
    bool neverRun = false;
    bool queued = false;
    const bool read = DataUnit([&] {
        Database& db = workspace.db();
        const std::string links = LinkTableName(title);
        const std::string files = FileTableName(title);
        const int fileRows = Count(db, SelectAllOrdered(files));
        // The placeholder row has status "O" too, so four "O" rows mean three downloads.
        standing.downloaded = CountByStatus(db, files, 'O') - 1;
        standing.failed = CountByStatus(db, files, 'F');
        const int pendingLinks = CountByStatus(db, links, 'D');
        queued = pendingLinks > 0 || CountByStatus(db, files, 'D') > 0;
        // A second link row, even with one link pending, already makes the project paused.
        neverRun = fileRows == 1 && pendingLinks == 1 && Count(db, SelectAllOrdered(links)) == 1;
    });
    // A failed read may leave the counts half filled, so none are returned.
    if (!read)
        return std::nullopt;
    // Tested first, because a running project with queued rows would otherwise read as paused.
    if (workspace.status().state.load() == RUN_RUNNING && title == workspace.currentProject.title)
        standing.phase = ProjectPhase::Running;
    else if (neverRun)
        standing.phase = ProjectPhase::NeverRun;
    else
        standing.phase = queued ? ProjectPhase::Paused : ProjectPhase::Done;
    return standing;
}

std::string StandingText(const ProjectStanding& standing) {
    std::string text = PhaseText(standing.phase);
    if (standing.phase == ProjectPhase::NeverRun)
        return text;
    text += ", " + std::to_string(standing.downloaded) + " file(s)";
    if (standing.failed > 0)
        text += ", " + std::to_string(standing.failed) + " failed";
    return text;
}
