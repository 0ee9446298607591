// What a finished run leaves in its project's tables: the figures of the finish message
// ("Accomplished!"), of the done caption and of the command line's exit status.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class Store;

struct FinishSummary {
    int downloaded = 0;   // file rows "O", the placeholder "first" not counted
    int failedFiles = 0;  // file rows "F"
    // Link rows "F", the start page included, and the start page when it was walked although
    // its answer was an error (a 404 page).
    int failedPages = 0;
    bool startPageFailed = false;  // the start link (ID 1) is one of them
    std::string startPageReason;   // why, when it is recorded: "404", "connection refused", ...

    // Some link or file row ended "F".
    bool HasFailures() const { return failedFiles > 0 || failedPages > 0; }
    bool operator==(const FinishSummary&) const = default;
};

// Counts the rows of the project's link and file tables, with the start page's reason from
// the reasons table (none from a database without it); nullopt when they cannot be read.
std::optional<FinishSummary> ReadFinishSummary(Store& store, std::string_view title);

// "N file(s) downloaded, M failed." and, when pages failed, a line on them that names the
// start page, with its reason, when it is among them.
std::string FinishCounts(const FinishSummary& summary);

// The finish message: "         Accomplished!         " (nine blanks on each side) on its
// first line, then the counts when they could be read.
std::string FinishMessage(const std::optional<FinishSummary>& summary);

// "Project %s is done", followed, when the start page failed, by ": its start page could not
// be loaded (reason)".
std::string FinishedCaption(std::string_view title, const std::optional<FinishSummary>& summary);
