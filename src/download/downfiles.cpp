/*
 * Downloads one URL for one slot. Run makes up to three attempts and then publishes the result;
 * each attempt either rewrites the local file or continues it, and both ways end in the block loop
 * of Transfer. The stop flag is read between the steps and before each block, so a stop takes
 * effect at the next of these points. The slot's texts are updated along the way, each change
 * followed by a notification.
 */
#include "download/downfiles.h"

#include <array>
#include <utility>

#include "download/AttemptConnection.h"
#include "download/FileOrigin.h"
#include "download/LocalFile.h"
#include "download/SlotTable.h"
#include "download/TransferMath.h"
#include "store/ProjectRecord.h"
#include "store/RunState.h"

namespace {

constexpr int kAttempts = 3;
// Also the largest step between two looks at the stop flag and two progress updates in Transfer.
constexpr std::size_t kBlockSize = 512;

bool StopRequested() {
    return g_bStop.load() != 0;
}

void ShowProgress(int slot, std::uint64_t total, std::uint64_t length, std::string_view status) {
    g_DownloadSlots[slot].SetProgress(ProgressText(total, length), status);
    NotifySlotChanged(slot);
}

void ShowStatus(int slot, std::string_view status) {
    g_DownloadSlots[slot].SetStatus(status);
    NotifySlotChanged(slot);
}

// Closes the request, the session, then the file, and passes the outcome on.
int EndAttempt(int outcome, AttemptConnection& connection, LocalFile& file) {
    connection.Close();
    const bool written = file.Close();
    // A file that does not close properly turns a complete attempt into a failed one; the other
    // outcomes pass unchanged.
    return (outcome == ATTEMPT_COMPLETE && !written) ? ATTEMPT_FAILED : outcome;
}

FileOrigin OriginOf(const InternetRequest& request) {
    return FileOrigin{request.Validator(), request.ContentLength()};
}

std::optional<FileOrigin> RememberedOrigin(const LocalFilePath& localPath) {
    // No stored origin gives nullopt, and MayContinue then decides without one.
    const std::optional<std::string> text = ReadLocalOrigin(localPath);
    return text ? FileOrigin::Decode(*text) : std::nullopt;
}

// Starts the local file from byte 0 for the answer in hand: truncated or created only now
// that the server has answered with the file, its origin stored before any byte.
LocalFile StartLocalFile(const LocalFilePath& localPath, const InternetRequest& request) {
    LocalFile file(localPath, LocalFile::Mode::Rewrite);
    file.SetOrigin(OriginOf(request).Encode());
    return file;
}

}  // namespace

downfiles::downfiles(std::string url, LocalFilePath localPath, int slot, std::string type,
                     int ifoverwrite, std::uint64_t maxBytes)
    : m_nSlot(slot),
      m_localPath(std::move(localPath)),
      m_strUrl(std::move(url)),
      m_strType(std::move(type)),
      m_nOverwrite(ifoverwrite),
      m_nMaxBytes(maxBytes) {}

void downfiles::Run() {
    InitInstance();
    ExitInstance();
}

bool downfiles::InitInstance() {
    g_SlotRequest[m_nSlot].Take();
    g_SlotInet[m_nSlot].Take();
    g_DownloadSlots[m_nSlot].BeginDownload(m_strType);
    NotifySlotChanged(m_nSlot);
    for (int left = kAttempts; left > 0; --left) {
        const int outcome = Attempt(left == kAttempts);
        // Looked at before the outcome: a download that completes just as the stop arrives is left
        // idle and is not counted in g_nDownloaded.
        if (StopRequested()) {
            m_nResult = SLOT_IDLE;
            return true;
        }
        if (outcome == ATTEMPT_COMPLETE) {
            m_nResult = SLOT_DONE;
            g_nDownloaded.fetch_add(1);
            return true;
        }
        // Another attempt would meet the same size limit, so the remaining ones are skipped and
        // the slot fails.
        if (outcome == ATTEMPT_TOO_BIG)
            break;
    }
    m_nResult = SLOT_FAILED;
    ShowStatus(m_nSlot, kStatusFailed);
    return true;
}

int downfiles::ExitInstance() {
    // Comes last in Run, when m_nResult is final and the slot's closing text is already set.
    g_SlotResult[m_nSlot].exchange(m_nResult);
    return 0;
}

// A later attempt continues only a file that this download has started: until then an
// existing file is somebody else's (the old file that "overwrite directly" replaces).
int downfiles::Attempt(bool firstAttempt) {
    try {
        // With overwriting, if the first attempt breaks off after opening the file, the second one
        // resumes it; if it failed before that, the second starts from byte 0 again and the flag
        // stays false.
        if (m_nOverwrite == RESUME || (!firstAttempt && m_bFileStarted)) {
            return DownloadWithResume(m_nSlot, m_strUrl, m_localPath);
        }
        return DownloadFromStart(m_nSlot, m_strUrl, m_localPath);
    } catch (...) {
        // An exception counts as a failed attempt, so the loop in InitInstance can still try
        // again.
        return ATTEMPT_FAILED;
    }
}

// Reads the resource block by block into the file, total bytes being there already. A
// transfer that passes the maximum size ends at once, and its file is not kept.
int downfiles::Transfer(int slot, AttemptConnection& connection, LocalFile& file,
                        std::uint64_t total) {
    const std::uint64_t length = connection.Length();
    std::array<char, kBlockSize> block{};
    for (;;) {
        if (StopRequested())
            return EndAttempt(ATTEMPT_STOPPED, connection, file);
        const std::int64_t count = connection.Request().Read(block.data(), block.size());
        if (count < 0)
            return EndAttempt(ATTEMPT_FAILED, connection, file);
        if (count == 0) {
            // The end of the data is not yet success. With a length of 1000 and 400 bytes there
            // already, 600 more complete the file, while 500 more give 900 and fail. A length of 0
            // cannot show a shortfall.
            if (!TransferIsComplete(total, length))
                return EndAttempt(ATTEMPT_FAILED, connection, file);
            // The file is closed before the slot says complete, so a failing close never shows as
            // a finished download.
            if (EndAttempt(ATTEMPT_COMPLETE, connection, file) != ATTEMPT_COMPLETE)
                return ATTEMPT_FAILED;
            ShowProgress(slot, total, length, kStatusComplete);
            return ATTEMPT_COMPLETE;
        }
        total += static_cast<std::uint64_t>(count);
        // Tested before the write, so the block that crosses the limit does not reach the file.
        if (TooBig(total)) {
            connection.Close();
            file.Discard();
            return ATTEMPT_TOO_BIG;
        }
        if (!file.Write(block.data(), static_cast<std::size_t>(count)))
            return EndAttempt(ATTEMPT_FAILED, connection, file);
        ShowProgress(slot, total, length, kStatusDownloading);
    }
}

int downfiles::DownloadFromStart(int slot, const std::string& url, const LocalFilePath& localPath) {
    if (StopRequested())
        return ATTEMPT_STOPPED;
    AttemptConnection connection(slot);
    // Open returns a value only when the attempt is already over; an empty result means the answer
    // can be read.
    if (const auto ended = connection.Open(url))
        return *ended;
    // Refused before the local file is opened, so a file already at that path stays as it is.
    // Transfer checks again as the bytes arrive.
    if (TooBig(connection.Length())) {
        connection.Close();
        return ATTEMPT_TOO_BIG;
    }
    LocalFile file = StartLocalFile(localPath, connection.Request());
    if (!file.IsOpen())
        return EndAttempt(ATTEMPT_FAILED, connection, file);
    // Set only once the file is open: from here on its content belongs to this download, and a
    // later attempt may resume it.
    m_bFileStarted = true;
    if (StopRequested())
        return EndAttempt(ATTEMPT_STOPPED, connection, file);
    ShowStatus(slot, kStatusDownloading);
    return Transfer(slot, connection, file, 0);
}

// Continues the local file only from the version that started it, and only when the
// server sends exactly the missing bytes; on any mismatch the file starts again from byte 0.
int downfiles::DownloadWithResume(int slot, const std::string& url,
                                  const LocalFilePath& localPath) {
    if (StopRequested())
        return ATTEMPT_STOPPED;
    AttemptConnection connection(slot);
    if (const auto ended = connection.Open(url))
        return *ended;
    InternetRequest& request = connection.Request();
    const std::uint64_t local = GetLocalFileSize(localPath);
    const bool sameVersion = MayContinue(RememberedOrigin(localPath), OriginOf(request));
    // For the same version with length 1000, a local size of 300 seeks to 300, 1000 is already
    // complete, and 1200 starts from zero. A different version starts from zero whatever its size.
    const ResumeStart start =
        sameVersion ? ChooseResumeStart(connection.Length(), local) : ResumeStart::FromZero;
    if (start == ResumeStart::AlreadyComplete) {
        const std::uint64_t length = connection.Length();
        connection.Close();
        if (StopRequested())
            return ATTEMPT_STOPPED;
        ShowProgress(slot, local, length, kStatusComplete);
        return ATTEMPT_COMPLETE;
    }
    // The server is asked to seek only in the SeekTo case. If it refuses, append is false and the
    // file is rewritten instead.
    const bool append = start == ResumeStart::SeekTo && request.SetFilePointer(local);
    // Without a body to read, the attempt ends before StartLocalFile can truncate the partial
    // file.
    if (!append && !request.Delivers()) {
        connection.Close();
        return ATTEMPT_FAILED;
    }
    if (TooBig(connection.Length())) {
        connection.Close();
        return ATTEMPT_TOO_BIG;
    }
    // Appending keeps the origin stored when the file was started; a rewrite stores the origin of
    // this answer.
    LocalFile file =
        append ? LocalFile(localPath, LocalFile::Mode::Append) : StartLocalFile(localPath, request);
    if (!file.IsOpen())
        return EndAttempt(ATTEMPT_FAILED, connection, file);
    if (StopRequested())
        return EndAttempt(ATTEMPT_STOPPED, connection, file);
    ShowStatus(slot, kStatusDownloading);
    // The count must include the bytes already in the file, because Transfer compares it with the
    // full length and the size limit.
    return Transfer(slot, connection, file, append ? local : 0);
}
