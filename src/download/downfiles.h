// The download worker: fetches one URL into one local file for one slot, with three
// attempts and resumption of partial files, keeps the slot's texts current and leaves its
// outcome in the slot's result. It never touches the database.
#pragma once

#include <cstdint>
#include <string>

#include "download/LocalFile.h"

// What one attempt returns.
enum AttemptOutcome : int { ATTEMPT_FAILED = 0, ATTEMPT_COMPLETE = 1, ATTEMPT_STOPPED = 2 };

class downfiles {
  public:
    // ifoverwrite: 0 save as another file, 1 overwrite, 2 resume (the run's setting).
    downfiles(std::string url, LocalFilePath localPath, int slot, std::string type,
              int ifoverwrite);

    // The worker thread's whole life: the download, then the publication of its outcome.
    void Run();

    // The whole download with its attempts; sets m_nResult.
    bool InitInstance();
    // Publishes m_nResult into the slot's result with an atomic exchange.
    int ExitInstance();

    int DownloadFromStart(int slot, const std::string& url, const LocalFilePath& localPath);
    int DownloadWithResume(int slot, const std::string& url, const LocalFilePath& localPath);

  private:
    int Attempt(bool firstAttempt);

    int m_nResult = 0;  // SLOT_IDLE (stopped), SLOT_FAILED or SLOT_DONE
    int m_nSlot;
    LocalFilePath m_localPath;
    std::string m_strUrl;
    std::string m_strType;
    int m_nOverwrite;
};
