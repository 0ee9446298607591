#include "download/DownloadWorker.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>

#include "download/AttemptConnection.h"
#include "download/FileOrigin.h"
#include "download/LocalFile.h"
#include "download/TransferMath.h"
#include "platform/FailureReasons.h"
#include "platform/LogCategories.h"
#include "platform/RetryAfter.h"
#include "platform/TimerScale.h"
#include "run/RunContext.h"
#include "store/ProjectRecord.h"

namespace {

constexpr int kAttempts = 3;
// One read takes what the transfer holds, up to the size of curl's own receive buffer.
constexpr std::size_t kBlockSize = 16 * 1024;
// While bytes come, the slot's receiver hears of them at most this often.
constexpr int kProgressNoticeMilliseconds = 100;

void ShowProgress(const RunContext& run, int slot, std::uint64_t total, std::uint64_t length,
                  std::string_view status) {
    run.slots.texts[slot].SetProgress(total, length, status);
    run.NotifySlotChanged(slot);
}

// Counts the bytes of a transfer into its slot and tells the receiver at a bounded rate:
// the first block at once, then no more than one notice per interval.
class ProgressNotices {
  public:
    ProgressNotices(const RunContext& run, int slot)
        : m_run(run), m_slot(slot), m_interval(ScaledMilliseconds(kProgressNoticeMilliseconds)) {}

    void Count(std::uint64_t total, std::uint64_t length) {
        m_run.slots.texts[m_slot].CountBytes(total, length);
        const auto now = std::chrono::steady_clock::now();
        if (now < m_next)
            return;
        m_next = now + m_interval;
        m_run.NotifySlotChanged(m_slot);
    }

  private:
    const RunContext& m_run;
    const int m_slot;
    const std::chrono::milliseconds m_interval;
    std::chrono::steady_clock::time_point m_next{};
};

void ShowStatus(const RunContext& run, int slot, std::string_view status) {
    run.slots.texts[slot].SetStatus(status);
    run.NotifySlotChanged(slot);
}

// Waits as long as the server asked (shortened by the test time scale), the slot saying so;
// false when the run's stop ended the wait.
bool WaitForServer(const RunContext& run, int slot, std::chrono::seconds wait) {
    ShowStatus(run, slot, WaitingStatus(static_cast<long>(wait.count())));
    std::mutex mutex;
    std::condition_variable_any never;
    std::unique_lock lock(mutex);
    const std::chrono::milliseconds scaled(
        ScaledMilliseconds(static_cast<int>(wait.count()) * 1000));
    never.wait_for(lock, run.stop.Token(), scaled, [] { return false; });
    return !run.StopRequested();
}

// Closes the request, the session, then the file, and passes the outcome on.
int EndAttempt(int outcome, AttemptConnection& connection, LocalFile& file) {
    connection.Close();
    const bool written = file.Close();
    return (outcome == ATTEMPT_COMPLETE && !written) ? ATTEMPT_FAILED : outcome;
}

FileOrigin OriginOf(const HttpRequest& request, const std::string& source) {
    return FileOrigin{request.Validator(), request.ContentLength(), source};
}

std::optional<FileOrigin> RememberedOrigin(const LocalFilePath& localPath) {
    const std::optional<std::string> text = ReadLocalOrigin(localPath);
    return text ? FileOrigin::Decode(*text) : std::nullopt;
}

}  // namespace

DownloadWorker::DownloadWorker(RunContext& run, std::string url, LocalFilePath localPath, int slot,
                               std::string type, int existingFiles, std::uint64_t maxBytes,
                               bool ownFile, std::string source)
    : m_run(run),
      m_slot(slot),
      m_localPath(std::move(localPath)),
      m_url(std::move(url)),
      m_type(std::move(type)),
      m_existingFiles(existingFiles),
      m_maxBytes(maxBytes),
      m_ownFile(ownFile),
      m_source(std::move(source)),
      m_tempPath(TemporarySibling(m_localPath)) {}

void DownloadWorker::Run() {
    Start();
    Finish();
}

// A temporary that has not taken the old file's place goes with its worker, whatever
// ended it: the old file stays as it was.
bool DownloadWorker::Start() {
    m_run.slots.request[m_slot].Take();
    m_run.slots.session[m_slot].Take();
    m_run.slots.texts[m_slot].BeginDownload(m_type);
    m_run.NotifySlotChanged(m_slot);
    m_result = Download();
    if (m_replacing)
        RemoveLocalFile(m_tempPath);
    return true;
}

// The attempts; the slot result they come to.
int DownloadWorker::Download() {
    int serverWaits = kMostServerWaits;
    for (int left = kAttempts; left > 0; --left) {
        m_serverWait.reset();
        const int outcome = Attempt(left == kAttempts);
        if (m_run.StopRequested())
            return SLOT_IDLE;
        if (m_serverWait && serverWaits > 0) {
            --serverWaits;
            ++left;
            if (!WaitForServer(m_run, m_slot, *m_serverWait))
                return SLOT_IDLE;
            continue;
        }
        if (outcome == ATTEMPT_COMPLETE) {
            m_run.status.downloaded.fetch_add(1);
            return SLOT_DONE;
        }
        if (outcome == ATTEMPT_TOO_BIG) {
            m_failure = std::string(kReasonAboveMaximum);
            break;
        }
    }
    m_run.slots.texts[m_slot].SetFailed(m_failure);
    m_run.NotifySlotChanged(m_slot);
    return SLOT_FAILED;
}

int DownloadWorker::Fail(std::string_view reason) {
    m_failure = std::string(reason);
    return ATTEMPT_FAILED;
}

int DownloadWorker::FailRead(const HttpRequest& request) {
    const std::string reason = request.FailureReason();
    return Fail(reason.empty() ? kReasonConnectionLost : reason);
}

int DownloadWorker::Refused(int outcome, const AttemptConnection& connection) {
    if (outcome != ATTEMPT_FAILED)
        return outcome;
    m_serverWait = connection.ServerWait();
    return Fail(connection.OpenFailure());
}

int DownloadWorker::Finish() {
    m_run.slots.result[m_slot].exchange(m_result);
    return 0;
}

// A later attempt continues only a file that this download has started: until then an
// existing file is somebody else's (the old file that "overwrite directly" replaces). The
// row's own file from an earlier run is continued when this program started it.
int DownloadWorker::Attempt(bool firstAttempt) {
    try {
        const bool resume =
            m_existingFiles == RESUME || m_ownFile || (!firstAttempt && m_fileStarted);
        const int outcome = resume ? DownloadWithResume(m_slot, m_url, WritePath())
                                   : DownloadFromStart(m_slot, m_url, WritePath());
        return outcome == ATTEMPT_COMPLETE ? PutInPlace() : outcome;
    } catch (const std::exception& error) {
        qCInfo(lcDownload).noquote() << "a download attempt failed:" << error.what();
        return Fail(kReasonLocalFile);
    }
}

// Starts a file from byte 0 for the answer in hand, only now that the server has answered
// with the file, its origin stored before any byte. A file at the local path that this
// download has not started (the old file that "overwrite directly" replaces, another version
// under "resume") is not touched: the new one goes into the temporary sibling. The row's own
// partial file from an earlier run is no such file: it is started again in place, so a
// server that ignores ranges still makes progress from run to run. A temporary left by an
// earlier process is truncated like any restarted file.
LocalFile DownloadWorker::StartLocalFile(const LocalFilePath& localPath,
                                         const HttpRequest& request) {
    const bool mayBeSomebodyElses = !m_fileStarted && !m_ownFile && localPath == m_localPath;
    // Most files are new: created where nothing is, they are nobody else's.
    if (mayBeSomebodyElses && !m_replacing) {
        LocalFile created(localPath, LocalFile::Mode::CreateNew);
        if (created.IsOpen()) {
            created.SetOrigin(OriginOf(request, m_source).Encode());
            m_fileStarted = true;
            return created;
        }
    }
    const bool somebodyElses = mayBeSomebodyElses && LocalFileExists(localPath);
    const bool replace = m_replacing || somebodyElses;
    LocalFile file(replace ? m_tempPath : localPath, LocalFile::Mode::Rewrite);
    if (!file.IsOpen())
        return file;
    file.SetOrigin(OriginOf(request, m_source).Encode());
    m_fileStarted = true;
    m_replacing = replace;
    return file;
}

// A complete temporary takes the old file's place; until then the old file stays.
int DownloadWorker::PutInPlace() {
    if (!m_replacing)
        return ATTEMPT_COMPLETE;
    if (!ReplaceLocalFile(m_tempPath, m_localPath))
        return Fail(kReasonLocalFile);
    m_replacing = false;
    return ATTEMPT_COMPLETE;
}

// Reads the resource block by block into the file, total bytes being there already; the
// slot counts them as they come, its status staying "downloading". A transfer that passes the
// maximum size ends at once, and its file is not kept.
int DownloadWorker::Transfer(int slot, AttemptConnection& connection, LocalFile& file,
                             std::uint64_t total) {
    const std::uint64_t length = connection.Length();
    ProgressNotices progress(m_run, slot);
    std::array<char, kBlockSize> block;
    for (;;) {
        if (m_run.StopRequested())
            return EndAttempt(ATTEMPT_STOPPED, connection, file);
        const std::int64_t count = connection.Request().Read(block.data(), block.size());
        if (count < 0) {
            FailRead(connection.Request());
            return EndAttempt(ATTEMPT_FAILED, connection, file);
        }
        if (count == 0) {
            if (!TransferIsComplete(total, length)) {
                Fail(kReasonCutShort);
                return EndAttempt(ATTEMPT_FAILED, connection, file);
            }
            if (EndAttempt(ATTEMPT_COMPLETE, connection, file) != ATTEMPT_COMPLETE)
                return Fail(kReasonLocalFile);
            ShowProgress(m_run, slot, total, length, kStatusComplete);
            return ATTEMPT_COMPLETE;
        }
        total += static_cast<std::uint64_t>(count);
        m_run.status.bytesReceived.fetch_add(static_cast<std::uint64_t>(count),
                                             std::memory_order_relaxed);
        if (TooBig(total)) {
            connection.Close();
            file.Discard();
            return ATTEMPT_TOO_BIG;
        }
        if (!file.Write(block.data(), static_cast<std::size_t>(count))) {
            Fail(kReasonLocalFile);
            return EndAttempt(ATTEMPT_FAILED, connection, file);
        }
        progress.Count(total, length);
    }
}

// The transfer into a file just opened (or not), total bytes being there already.
int DownloadWorker::BeginTransfer(int slot, AttemptConnection& connection, LocalFile& file,
                                  std::uint64_t total) {
    if (!file.IsOpen()) {
        Fail(kReasonLocalFile);
        return EndAttempt(ATTEMPT_FAILED, connection, file);
    }
    if (m_run.StopRequested())
        return EndAttempt(ATTEMPT_STOPPED, connection, file);
    ShowStatus(m_run, slot, kStatusDownloading);
    return Transfer(slot, connection, file, total);
}

int DownloadWorker::DownloadFromStart(int slot, const std::string& url,
                                      const LocalFilePath& localPath) {
    if (m_run.StopRequested())
        return ATTEMPT_STOPPED;
    AttemptConnection connection(m_run, slot);
    if (const auto ended = connection.Open(url))
        return Refused(*ended, connection);
    if (TooBig(connection.Length())) {
        connection.Close();
        return ATTEMPT_TOO_BIG;
    }
    LocalFile file = StartLocalFile(localPath, connection.Request());
    return BeginTransfer(slot, connection, file, 0);
}

// Continues the local file only from the version that started it, and only when the
// server sends exactly the missing bytes; on any mismatch the file starts again from byte 0.
int DownloadWorker::DownloadWithResume(int slot, const std::string& url,
                                       const LocalFilePath& localPath) {
    if (m_run.StopRequested())
        return ATTEMPT_STOPPED;
    AttemptConnection connection(m_run, slot);
    if (const auto ended = connection.Open(url))
        return Refused(*ended, connection);
    HttpRequest& request = connection.Request();
    const std::uint64_t local = GetLocalFileSize(localPath);
    const std::optional<FileOrigin> remembered = RememberedOrigin(localPath);
    // Outside "resume", a file that carries no origin is not one this program started (an
    // old file kept in place while its replacement failed): it is never appended to.
    const bool ours = remembered || m_existingFiles == RESUME || m_fileStarted;
    const bool sameVersion = ours && MayContinue(remembered, OriginOf(request, m_source));
    const ResumeStart start =
        sameVersion ? ChooseResumeStart(connection.Length(), local) : ResumeStart::FromZero;
    if (start == ResumeStart::AlreadyComplete) {
        const std::uint64_t length = connection.Length();
        connection.Close();
        if (m_run.StopRequested())
            return ATTEMPT_STOPPED;
        ShowProgress(m_run, slot, local, length, kStatusComplete);
        return ATTEMPT_COMPLETE;
    }
    const bool append = start == ResumeStart::SeekTo && request.RestartAt(local);
    if (!append && !request.Delivers()) {
        const int outcome = FailRead(request);
        connection.Close();
        return outcome;
    }
    if (TooBig(connection.Length())) {
        connection.Close();
        return ATTEMPT_TOO_BIG;
    }
    LocalFile file =
        append ? LocalFile(localPath, LocalFile::Mode::Append) : StartLocalFile(localPath, request);
    return BeginTransfer(slot, connection, file, append ? local : 0);
}
