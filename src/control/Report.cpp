#include "control/Report.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/Database.h"
#include "store/DataUnit.h"
#include "store/ProjectRecord.h"
#include "store/ProjectTables.h"
#include "store/ReasonTable.h"
#include "store/Store.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Columns of "Select *" on a file table; a table the scheduler has not yet brought up to
// date has no LocalPath.
constexpr int kUrlColumn = 0;
constexpr int kStatusColumn = 1;
constexpr int kLocalPathColumn = 3;

struct ReportCounts {
    int found = 0;
    int downloaded = 0;
    int failed = 0;
};

struct LocalFileLine {
    std::string url;
    std::string localPath;
};

// The 10-character status field of a file line; empty for a status it does not know.
std::string_view StatusField(std::string_view status) {
    if (status == "O")
        return "Success   ";
    if (status == "F")
        return "Failure   ";
    if (status == "D")
        return "          ";
    return "";
}

void Write(std::FILE* file, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), file);
}

void WriteCount(std::FILE* file, int count, std::string_view what) {
    Write(file, std::to_string(count) + " file(s) " + std::string(what) + "\r\n");
}

std::string LocalPathOf(const Statement& rows) {
    return rows.ColumnCount() > kLocalPathColumn ? rows.ColumnText(kLocalPathColumn)
                                                 : std::string();
}

void WriteFileLines(std::FILE* file, Statement& rows, ReportCounts& counts,
                    std::vector<LocalFileLine>& localFiles) {
    if (!rows.Step())
        return;  // the placeholder row "first"
    while (rows.Step()) {
        const std::string status = rows.ColumnText(kStatusColumn);
        const std::string url = rows.ColumnText(kUrlColumn);
        Write(file, std::string(StatusField(status)) + url + "\r\n");
        std::string localPath = LocalPathOf(rows);
        if (status == "O" && !localPath.empty())
            localFiles.push_back(LocalFileLine{url, std::move(localPath)});
        ++counts.found;
        if (status == "O")
            ++counts.downloaded;
        if (status == "F")
            ++counts.failed;
    }
}

// After the counts, where each downloaded file went: "URL -> local path", in ID order. Left
// out when no downloaded file has a local path, so such a report ends with the counts.
void WriteLocalFiles(std::FILE* file, const std::vector<LocalFileLine>& localFiles) {
    if (localFiles.empty())
        return;
    Write(file, "\r\nLocal files\r\n\r\n");
    for (const LocalFileLine& line : localFiles)
        Write(file, line.url + " -> " + line.localPath + "\r\n");
}

// A section of the report's end: its heading, then "URL (reason)" per line ("(reason)" alone
// for an empty URL). Left out when it has no line, so the report of a project without
// reasons (or from before them) ends as it always did.
void WriteReasons(std::FILE* file, std::string_view heading, const std::vector<ReasonLine>& lines) {
    if (lines.empty())
        return;
    Write(file, "\r\n" + std::string(heading) + "\r\n\r\n");
    for (const ReasonLine& line : lines) {
        const std::string reason = "(" + line.reason + ")\r\n";
        Write(file, line.url.empty() ? reason : line.url + " " + reason);
    }
}

// Creates the file for writing alone: an exclusive lock is taken before the old content
// is dropped, so a second report into the same file never mixes its lines into this one.
// Null (errno telling why) when the file cannot be created or someone else is writing it.
File CreateExclusively(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    File file(::fdopen(fd, "wb"));
    if (!file)
        ::close(fd);
    return file;
}

}  // namespace

bool WriteReport(Store& store, const ProjectRecord& project, const std::string& path) {
    const File file = CreateExclusively(path);
    if (!file)
        return false;
    DataUnit([&] {
        Statement rows(store.ThisThreadsConnection(),
                       SelectAllOrdered(FileTableName(project.title)));
        Write(file.get(), "project   title: " + project.title + "\r\n\r\n");
        Write(file.get(), "Status    File URL\r\n\r\n");
        ReportCounts counts;
        std::vector<LocalFileLine> localFiles;
        WriteFileLines(file.get(), rows, counts, localFiles);
        WriteCount(file.get(), counts.found, "found");
        WriteCount(file.get(), counts.downloaded, "downloaded successfully");
        WriteCount(file.get(), counts.failed, "failed");
        WriteLocalFiles(file.get(), localFiles);
        Database& db = store.ThisThreadsConnection();
        WriteReasons(file.get(), "Failed links", FailedLinks(db, project.title));
        WriteReasons(file.get(), "Failed files", FailedFiles(db, project.title));
        WriteReasons(file.get(), "Skipped files", SkippedFiles(db, project.title));
    });
    return true;
}
