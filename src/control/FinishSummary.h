// What a finished run leaves in its project's tables: the figures of the finish message
// ("Accomplished!") and of the command line's exit status.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class Store;

struct FinishSummary {
    int downloaded = 0;            // file rows "O", the placeholder "first" not counted
    int failedFiles = 0;           // file rows "F"
    int failedPages = 0;           // link rows "F", the start page included
    bool startPageFailed = false;  // the start link (ID 1) is "F"

    // Some link or file row ended "F".
    bool HasFailures() const { return failedFiles > 0 || failedPages > 0; }
    bool operator==(const FinishSummary&) const = default;
};

// Counts the rows of the project's two tables; nullopt when they cannot be read.
std::optional<FinishSummary> ReadFinishSummary(Store& store, std::string_view title);

// "N file(s) downloaded, M failed." and, when pages failed, a line on them that names the
// start page when it is among them.
std::string FinishCounts(const FinishSummary& summary);

// The finish message: "         Accomplished!         " (nine blanks on each side) on its
// first line, then the counts when they could be read.
std::string FinishMessage(const std::optional<FinishSummary>& summary);
