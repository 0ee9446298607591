#include "control/Report.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/Database.h"
#include "store/Connection.h"
#include "store/DataUnit.h"
#include "store/ProjectRecord.h"
#include "store/ProjectTables.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct ReportCounts {
    int found = 0;
    int downloaded = 0;
    int failed = 0;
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

void WriteFileLines(std::FILE* file, Statement& rows, ReportCounts& counts) {
    if (!rows.Step())
        return;  // the placeholder row "first"
    while (rows.Step()) {
        const std::string status = rows.ColumnText(1);
        Write(file, std::string(StatusField(status)) + rows.ColumnText(0) + "\r\n");
        ++counts.found;
        if (status == "O")
            ++counts.downloaded;
        if (status == "F")
            ++counts.failed;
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

bool WriteReport(const std::string& path) {
    const File file = CreateExclusively(path);
    if (!file)
        return false;
    DataUnit([&] {
        Statement rows(Connection(), SelectAllOrdered(FileTableName(g_CurrentProject.title)));
        Write(file.get(), "project   title: " + g_CurrentProject.title + "\r\n\r\n");
        Write(file.get(), "Status    File URL\r\n\r\n");
        ReportCounts counts;
        WriteFileLines(file.get(), rows, counts);
        WriteCount(file.get(), counts.found, "found");
        WriteCount(file.get(), counts.downloaded, "downloaded successfully");
        WriteCount(file.get(), counts.failed, "failed");
    });
    return true;
}
