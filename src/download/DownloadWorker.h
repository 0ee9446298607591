// The download worker: fetches one URL into one local file for one slot, with three
// attempts and resumption of partial files, keeps the slot's texts current and leaves its
// outcome in the slot's result. It never touches the database.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "download/AttemptOutcome.h"
#include "download/LocalFile.h"

class AttemptConnection;
class HttpRequest;
class RunContext;

class DownloadWorker {
  public:
    // existingFiles: 0 save as another file, 1 overwrite, 2 resume (the run's setting).
    // maxBytes: the project's maximum size in bytes, 0 = none; a transfer stops once it
    // passes it. ownFile: the path is the row's own from an earlier run, so the file there is
    // continued, whatever existingFiles says, when this program started it. source: the
    // SourceKey of the row's URL, kept in the origin of the file this worker starts.
    // The worker writes run's slot `slot` and counts its download in run's status.
    DownloadWorker(RunContext& run, std::string url, LocalFilePath localPath, int slot,
                   std::string type, int existingFiles, std::uint64_t maxBytes = 0,
                   bool ownFile = false, std::string source = {});

    // The worker thread's whole life: the download, then the publication of its outcome.
    void Run();

    // The whole download with its attempts; sets m_result.
    bool Start();
    // Publishes m_result into the slot's result with an atomic exchange.
    int Finish();

    int DownloadFromStart(int slot, const std::string& url, const LocalFilePath& localPath);
    int DownloadWithResume(int slot, const std::string& url, const LocalFilePath& localPath);

  private:
    int Download();
    int Attempt(bool firstAttempt);
    // Where attempts write: the local path, or its temporary sibling while this download
    // replaces a file that was there before it.
    const LocalFilePath& WritePath() const { return m_replacing ? m_tempPath : m_localPath; }
    LocalFile StartLocalFile(const LocalFilePath& localPath, const HttpRequest& request);
    int PutInPlace();
    bool TooBig(std::uint64_t size) const { return m_maxBytes != 0 && size > m_maxBytes; }
    int Transfer(int slot, AttemptConnection& connection, LocalFile& file, std::uint64_t total);
    // Keeps reason as the last attempt's (FailureReasons.h, AttemptOutcome.h) and returns
    // ATTEMPT_FAILED; FailRead takes the reason of the request's failed read or move.
    int Fail(std::string_view reason);
    int FailRead(const HttpRequest& request);
    // The outcome of an attempt whose connection did not open; notes the wait a server asked for.
    int Refused(int outcome, const AttemptConnection& connection);
    int BeginTransfer(int slot, AttemptConnection& connection, LocalFile& file,
                      std::uint64_t total);

    RunContext& m_run;
    int m_result = 0;  // SLOT_IDLE (stopped), SLOT_FAILED or SLOT_DONE
    int m_slot;
    LocalFilePath m_localPath;
    std::string m_url;
    std::string m_type;
    int m_existingFiles;
    std::uint64_t m_maxBytes;
    bool m_ownFile;
    std::string m_source;
    LocalFilePath m_tempPath;    // the temporary sibling of m_localPath
    bool m_fileStarted = false;  // an attempt has started the file it writes from byte 0
    bool m_replacing = false;    // that file is the temporary, not yet in place
    std::string m_failure;       // why the last attempt failed; the slot shows it at the end
    // The wait the server asked for when it refused the last attempt to slow down.
    std::optional<std::chrono::seconds> m_serverWait;
};
