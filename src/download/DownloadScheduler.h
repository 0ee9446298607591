// The download scheduler: one thread per run with its own event loop. At its start, at once
// when a worker ends (so a freed slot takes the next file without waiting), and five times a
// second it scans the file table from the scan position, plans the tick (the finished
// downloads to write back, a local path and a free slot for each pending file, the paths of
// the next files ahead of their slots), starts the workers whose paths are stored already,
// commits the tick's writes together, then starts the others, and declares the project
// finished when the crawl is over and nothing is left to do. Writes that no start waits for
// (the outcomes of slots taken again, the paths ahead) are committed by a job thread while the
// scheduler goes on (BackgroundCommit). It owns the pool of its download workers, so no worker
// outlives it. Run control creates one per run on the run's context; its QThread::finished
// tells run control that the thread has ended.
#pragma once

#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "download/BackgroundCommit.h"
#include "download/FileRows.h"
#include "download/LocalNaming.h"
#include "download/TickPlan.h"
#include "download/WorkerPool.h"

class Database;
class QTimer;
class QObject;
class RunContext;

// What a run's scheduler needs of the current project and of the run's store, copied when it
// is created.
struct SchedulerSettings {
    int maxDownloads = 1;  // n: the run uses slots 0 to n-1
    std::string title;
    std::string fileTable;  // quoted name of the file table
    NamingOptions naming;
    std::string startUrl;
    std::string username;
    std::string password;
    std::uint64_t maximumBytes = 0;  // maximumKb as bytes: a larger file is not kept; 0 = none

    static SchedulerSettings Of(const ProjectRecord& project, const std::string& dataDirectory);
};

class DownloadScheduler : public QThread {
  public:
    // The tick's period: what the scheduler finds in the file table without being woken
    // (rows the crawlers added, the crawl's end) waits no longer than this.
    static constexpr std::chrono::milliseconds kTickInterval{200};

    explicit DownloadScheduler(RunContext& run,
                               std::chrono::milliseconds tickInterval = kTickInterval);
    // Stops the run, asks the thread to quit and waits for it, then closes the running
    // downloads' handles and waits for every worker.
    ~DownloadScheduler() override;
    DownloadScheduler(const DownloadScheduler&) = delete;
    DownloadScheduler& operator=(const DownloadScheduler&) = delete;

    // Starts the thread, alive from now on. False when it cannot be started.
    bool Start();
    // Asks the thread to quit; does not wait. Its end writes the finished slots back.
    void RequestStop();
    // True from Start until the thread has written back its last outcomes.
    bool IsAlive() const { return m_alive.load(); }
    // Waits for every worker to end and joins its thread (the stop closed their handles).
    void JoinWorkers() { m_workers.JoinAll(); }
    // Threads of the workers, busy or waiting for the next download (none once joined).
    int WorkerCount() const { return m_workers.Count(); }

    // How a step treats the outcomes of the slots that its rows take again. Written: they are
    // committed with the step, as everything else it writes. MayWait: a step that has nothing
    // else to write leaves them in memory for a later step's commit, up to 2n of them. The wake
    // of a worker's end asks for MayWait, the timer's tick and the end of the run write them.
    enum class TakenOutcomes { Written, MayWait };

    // One scheduling step. Runs on the scheduler thread (tests may call it directly).
    void OnTick(TakenOutcomes takenOutcomes = TakenOutcomes::Written);
    // Asks for an immediate tick; repeated requests merge while one is undelivered.
    void Wake();
    bool IsFinished() const { return m_finished.load() != 0; }

  protected:
    void run() override;

  private:
    enum class RowStep { Next, Wait, NoSlot };

    bool BeginLoop();
    void EndLoop();
    bool ScanFileTable(Database& db, bool crawlIsOver, TickPlan& plan, bool& claimAhead);
    bool PlanWriteBacks(TickPlan& plan) const;
    RowStep ScheduleRows(Database& db, TickPlan& plan);
    void ClaimAhead(Database& db, TickPlan& plan);
    RowStep PlaceRow(const FileRow& row, int& slot, TickPlan& plan);
    bool CommitInBackground(std::vector<RowPath>& ahead);
    void TakeBackgroundCommit();
    void StartPlannedWorkers(TickPlan& plan, bool storedPathsOnly);
    void CarryOut(TickPlan& plan, TakenOutcomes takenOutcomes);
    bool CommitWrites(const TickWrites& writes);
    bool StartPlanned(const PlannedStart& start);
    bool StartWorker(int slot, int position, const FileRow& row, const LocalChoice& local,
                     const std::string& type);
    void LoadLocalNames(Database& db);
    void FinishProject();
    void OnTickRequest();

    void PostTickRequestLocked();

    RunContext& m_run;
    const SchedulerSettings m_settings;
    const std::chrono::milliseconds m_tickInterval;
    std::atomic<bool> m_alive{false};
    // The run's local paths, loaded from the file table by the first tick.
    std::unique_ptr<LocalNames> m_names;
    // The file table's rows from the scan position on, as far as the ticks have read them.
    FileRowWindow m_rows;
    // Outcomes of slots taken again that wait for a later step's commit.
    TickWrites m_waitingOutcomes;
    // The commit of the paths ahead and the waiting outcomes, when no start waits for it.
    BackgroundCommit m_background;
    std::atomic<int> m_finished{0};
    std::unique_ptr<QTimer> m_timer;
    std::mutex m_wakeMutex;
    std::unique_ptr<QObject> m_wakeTarget;
    std::atomic<bool> m_wakePending{false};
    WorkerPool m_workers;
};
