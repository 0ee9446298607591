/*
 * Reads a finished run's figures from its project's tables and turns them into the finish message
 * and the done caption. ReadFinishSummary gathers every figure in one data unit; the text
 * functions work on the resulting summary alone and never touch the database. An unreadable
 * summary travels on as nullopt, which leaves the bare first line or the plain done caption.
 */
#include "control/FinishSummary.h"

#include "control/Captions.h"
#include "platform/Database.h"
#include "store/DataUnit.h"
#include "store/ProjectTables.h"
#include "store/ReasonTable.h"
#include "store/Store.h"

namespace {

constexpr std::string_view kAccomplished = "         Accomplished!         ";
constexpr int kStartLinkID = 1;
// LinkFailureReason is asked by row, which counts from 0, while the table's ID counts from 1.
constexpr int kStartLinkRow = kStartLinkID - 1;

int Count(Database& db, std::string_view quotedTable, char status) {
    return static_cast<int>(CountRows(db, SelectByStatus(quotedTable, status)));
}

bool StartLinkFailed(Database& db, std::string_view title) {
    Statement select(db, "SELECT Status FROM " + LinkTableName(title) + " WHERE ID = ?");
    select.Bind(1, kStartLinkID);
    // A missing start link row counts as not failed.
    return select.Step() && select.ColumnText(0) == "F";
}

// " (reason)", or nothing when the reason is not known.
std::string InParentheses(const std::string& reason) {
    return reason.empty() ? std::string() : " (" + reason + ")";
}

std::string PagesLine(const FinishSummary& summary) {
    const std::string reason = InParentheses(summary.startPageReason);
    // failedPages includes the start page, so the others are one fewer: 3 failed pages with the
    // start page among them read "and 2 other page(s)".
    if (summary.startPageFailed && summary.failedPages <= 1)
        return "The start page could not be loaded" + reason + ".";
    if (summary.startPageFailed) {
        return "The start page" + reason + " and " + std::to_string(summary.failedPages - 1) +
               " other page(s) could not be loaded.";
    }
    return std::to_string(summary.failedPages) + " page(s) could not be loaded.";
}

}  // namespace

std::optional<FinishSummary> ReadFinishSummary(Store& store, std::string_view title) {
    FinishSummary summary;
    const bool read = DataUnit([&] {
        Database& db = store.ThisThreadsConnection();
        const std::string files = FileTableName(title);
        const std::string links = LinkTableName(title);
        // The placeholder row "first" is "O" and no file.
        summary.downloaded = Count(db, files, 'O') - 1;
        summary.failedFiles = Count(db, files, 'F');
        summary.failedPages = Count(db, links, 'F');
        // A start page answered with an error (a 404 page) is walked, and still failed.
        const std::optional<std::string> reason = LinkFailureReason(db, title, kStartLinkRow);
        summary.startPageFailed = StartLinkFailed(db, title);
        // Without status "F" the start page is not in the count yet, so a recorded reason adds it:
        // 2 failed links and a walked 404 start page give 3. With "F" it is already counted.
        if (!summary.startPageFailed && reason) {
            summary.startPageFailed = true;
            ++summary.failedPages;
        }
        summary.startPageReason = reason.value_or("");
    });
    // A unit that failed midway may have filled some figures, so the whole summary is dropped.
    if (!read)
        return std::nullopt;
    return summary;
}

std::string FinishCounts(const FinishSummary& summary) {
    std::string text = std::to_string(summary.downloaded) + " file(s) downloaded, " +
                       std::to_string(summary.failedFiles) + " failed.";
    if (summary.failedPages > 0)
        text += "\n" + PagesLine(summary);
    return text;
}

std::string FinishMessage(const std::optional<FinishSummary>& summary) {
    std::string text(kAccomplished);
    if (summary)
        text += "\n" + FinishCounts(*summary);
    return text;
}

std::string FinishedCaption(std::string_view title, const std::optional<FinishSummary>& summary) {
    std::string caption = DoneCaption(title);
    if (summary && summary->startPageFailed)
        caption += ": its start page could not be loaded" + InParentheses(summary->startPageReason);
    return caption;
}
