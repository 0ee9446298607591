#include "download/downfiles.h"

#include <array>
#include <utility>

#include "download/AttemptConnection.h"
#include "download/LocalFile.h"
#include "download/SlotTable.h"
#include "download/TransferMath.h"
#include "store/ProjectRecord.h"
#include "store/RunState.h"

namespace {

constexpr int kAttempts = 3;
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
    return (outcome == ATTEMPT_COMPLETE && !written) ? ATTEMPT_FAILED : outcome;
}

// Reads the resource block by block into the file, total bytes being there already.
int Transfer(int slot, AttemptConnection& connection, LocalFile& file, std::uint64_t total) {
    const std::uint64_t length = connection.Length();
    std::array<char, kBlockSize> block{};
    for (;;) {
        if (StopRequested())
            return EndAttempt(ATTEMPT_STOPPED, connection, file);
        const std::int64_t count = connection.Request().Read(block.data(), block.size());
        if (count < 0)
            return EndAttempt(ATTEMPT_FAILED, connection, file);
        if (count == 0) {
            if (!TransferIsComplete(total, length))
                return EndAttempt(ATTEMPT_FAILED, connection, file);
            if (EndAttempt(ATTEMPT_COMPLETE, connection, file) != ATTEMPT_COMPLETE)
                return ATTEMPT_FAILED;
            ShowProgress(slot, total, length, kStatusComplete);
            return ATTEMPT_COMPLETE;
        }
        if (!file.Write(block.data(), static_cast<std::size_t>(count))) {
            return EndAttempt(ATTEMPT_FAILED, connection, file);
        }
        total += static_cast<std::uint64_t>(count);
        ShowProgress(slot, total, length, kStatusDownloading);
    }
}

}  // namespace

downfiles::downfiles(std::string url, LocalFilePath localPath, int slot, std::string type,
                     int ifoverwrite)
    : m_nSlot(slot),
      m_localPath(std::move(localPath)),
      m_strUrl(std::move(url)),
      m_strType(std::move(type)),
      m_nOverwrite(ifoverwrite) {}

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
        if (StopRequested()) {
            m_nResult = SLOT_IDLE;
            return true;
        }
        if (outcome == ATTEMPT_COMPLETE) {
            m_nResult = SLOT_DONE;
            g_nDownloaded.fetch_add(1);
            return true;
        }
    }
    m_nResult = SLOT_FAILED;
    ShowStatus(m_nSlot, kStatusFailed);
    return true;
}

int downfiles::ExitInstance() {
    g_SlotResult[m_nSlot].exchange(m_nResult);
    return 0;
}

int downfiles::Attempt(bool firstAttempt) {
    try {
        if (m_nOverwrite == RESUME || !firstAttempt) {
            return DownloadWithResume(m_nSlot, m_strUrl, m_localPath);
        }
        return DownloadFromStart(m_nSlot, m_strUrl, m_localPath);
    } catch (...) {
        return ATTEMPT_FAILED;
    }
}

int downfiles::DownloadFromStart(int slot, const std::string& url, const LocalFilePath& localPath) {
    if (StopRequested())
        return ATTEMPT_STOPPED;
    LocalFile file(localPath, LocalFile::Mode::Rewrite);
    if (!file.IsOpen())
        return ATTEMPT_FAILED;
    if (StopRequested())
        return ATTEMPT_STOPPED;
    AttemptConnection connection(slot);
    if (const auto ended = connection.Open(url))
        return EndAttempt(*ended, connection, file);
    ShowStatus(slot, kStatusDownloading);
    return Transfer(slot, connection, file, 0);
}

int downfiles::DownloadWithResume(int slot, const std::string& url,
                                  const LocalFilePath& localPath) {
    if (StopRequested())
        return ATTEMPT_STOPPED;
    AttemptConnection connection(slot);
    if (const auto ended = connection.Open(url))
        return *ended;
    const std::uint64_t local = GetLocalFileSize(localPath);
    const ResumeStart start = ChooseResumeStart(connection.Length(), local);
    if (start == ResumeStart::AlreadyComplete) {
        connection.Close();
        if (StopRequested())
            return ATTEMPT_STOPPED;
        ShowProgress(slot, local, connection.Length(), kStatusComplete);
        return ATTEMPT_COMPLETE;
    }
    const bool append = start == ResumeStart::SeekTo && connection.Request().SetFilePointer(local);
    LocalFile file(localPath, append ? LocalFile::Mode::Append : LocalFile::Mode::Rewrite);
    if (!file.IsOpen())
        return EndAttempt(ATTEMPT_FAILED, connection, file);
    if (StopRequested())
        return EndAttempt(ATTEMPT_STOPPED, connection, file);
    ShowStatus(slot, kStatusDownloading);
    return Transfer(slot, connection, file, append ? local : 0);
}
