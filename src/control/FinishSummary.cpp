#include "control/FinishSummary.h"

#include "platform/Database.h"
#include "store/Connection.h"
#include "store/DataUnit.h"
#include "store/ProjectTables.h"

namespace {

constexpr std::string_view kAccomplished = "         Accomplished!         ";
constexpr int kStartLinkID = 1;

int Count(std::string_view quotedTable, char status) {
    return static_cast<int>(CountRows(Connection(), SelectByStatus(quotedTable, status)));
}

bool StartLinkFailed(std::string_view title) {
    Statement select(Connection(), "SELECT Status FROM " + LinkTableName(title) + " WHERE ID = ?");
    select.Bind(1, kStartLinkID);
    return select.Step() && select.ColumnText(0) == "F";
}

std::string PagesLine(const FinishSummary& summary) {
    if (summary.startPageFailed && summary.failedPages == 1)
        return "The start page could not be loaded.";
    if (summary.startPageFailed) {
        return "The start page and " + std::to_string(summary.failedPages - 1) +
               " other page(s) could not be loaded.";
    }
    return std::to_string(summary.failedPages) + " page(s) could not be loaded.";
}

}  // namespace

std::optional<FinishSummary> ReadFinishSummary(std::string_view title) {
    FinishSummary summary;
    const bool read = DataUnit([&] {
        const std::string files = FileTableName(title);
        const std::string links = LinkTableName(title);
        // The placeholder row "first" is "O" and no file.
        summary.downloaded = Count(files, 'O') - 1;
        summary.failedFiles = Count(files, 'F');
        summary.failedPages = Count(links, 'F');
        summary.startPageFailed = StartLinkFailed(title);
    });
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
