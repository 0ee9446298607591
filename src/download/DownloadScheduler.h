// The download scheduler: one thread per run with its own event loop. Five times a second
// (and at once when a worker ends) it scans the file table from the scan position, writes
// finished downloads back, starts a worker for each pending file while a slot is free, and
// declares the project finished when the crawl is over and nothing is left to do.
#pragma once

#include <QThread>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "download/LocalNaming.h"

class Database;
class FileRowCursor;
struct FileRow;
class QTimer;
class QObject;

// What a run's scheduler needs of the current project, copied when it is created.
struct SchedulerSettings {
    int maxDownloads = 1;  // n: the run uses slots 0 to n-1
    std::string title;
    std::string fileTable;  // quoted name of the file table
    NamingOptions naming;
    std::string startUrl;
    std::string username;
    std::string password;
    std::uint64_t maximumBytes = 0;  // maximumKb as bytes: a larger file is not kept; 0 = none

    static SchedulerSettings Of(const ProjectRecord& project);
};

class DownloadScheduler : public QThread {
  public:
    explicit DownloadScheduler(SchedulerSettings settings);
    ~DownloadScheduler() override;

    // One scheduling step. Runs on the scheduler thread (tests may call it directly).
    void OnTick();
    // Asks for an immediate tick; repeated requests merge while one is undelivered.
    void Wake();
    bool IsFinished() const { return m_finished.load() != 0; }

  protected:
    void run() override;

  private:
    enum class RowStep { Next, Wait };

    bool Start();
    void Finish();
    bool ScanFileTable(Database& db, bool crawlIsOver);
    bool WriteBackFinished(Database& db);
    void ScheduleRows(Database& db, FileRowCursor& rows);
    RowStep PlaceRow(Database& db, const FileRow& row, int& slot);
    bool StartWorker(int slot, const FileRow& row, const LocalChoice& local,
                     const std::string& type);
    void LoadLocalNames(Database& db);
    void DropRow(Database& db, std::string_view status);
    void WriteBackSlot(Database& db, int slot);
    void FinishProject();
    void OnTickRequest();

    SchedulerSettings m_settings;
    // The run's local paths, loaded from the file table by the first tick.
    std::unique_ptr<LocalNames> m_names;
    std::atomic<int> m_finished{0};
    std::unique_ptr<QTimer> m_timer;
    std::mutex m_wakeMutex;
    std::unique_ptr<QObject> m_wakeTarget;
    std::atomic<bool> m_wakePending{false};
};
