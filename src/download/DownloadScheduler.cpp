#include "download/DownloadScheduler.h"

#include <QTimer>

#include <algorithm>

#include "download/FileRows.h"
#include "download/TickRequest.h"
#include "run/RunContext.h"
#include "store/DataUnit.h"
#include "store/ProjectRecord.h"
#include "store/ProjectTables.h"

SchedulerSettings SchedulerSettings::Of(const ProjectRecord& project,
                                        const std::string& dataDirectory) {
    SchedulerSettings settings;
    settings.maxDownloads = std::clamp(project.maxDownloads, 1, MAX_SLOTS);
    settings.title = project.title;
    settings.fileTable = FileTableName(project.title);
    settings.naming = NamingOptionsOf(project);
    settings.naming.dataDirectory = dataDirectory;
    settings.startUrl = project.startUrl;
    settings.username = project.username;
    settings.password = project.password;
    settings.maximumBytes = static_cast<std::uint32_t>(project.maximumKb) * 1024ULL;
    return settings;
}

DownloadScheduler::DownloadScheduler(RunContext& run, std::chrono::milliseconds tickInterval)
    : m_run(run),
      m_settings(SchedulerSettings::Of(run.project, run.store.dataDirectory())),
      m_tickInterval(tickInterval),
      m_rows(m_settings.fileTable) {}

DownloadScheduler::~DownloadScheduler() {
    m_run.stop.Request();
    quit();
    wait();
    // The thread's last step lowered m_alive. Reading it orders everything the thread did with
    // the destruction of its members here, in terms a checker that does not see Qt's own locks
    // (QThread::wait) understands too.
    [[maybe_unused]] const bool alive = m_alive.load(std::memory_order_acquire);
    m_run.slots.CloseRunningHandles();
    m_workers.JoinAll();
}

bool DownloadScheduler::Start() {
    if (isRunning() || isFinished())
        return false;
    m_alive.store(true);
    start(QThread::NormalPriority);
    if (isRunning() || isFinished())
        return true;
    m_alive.store(false);
    return false;
}

void DownloadScheduler::RequestStop() {
    quit();
}

void DownloadScheduler::run() {
    if (BeginLoop()) {
        m_run.SetSchedulerWaker([this] { Wake(); });
        exec();
        m_run.SetSchedulerWaker(nullptr);
    }
    {
        const std::lock_guard lock(m_wakeMutex);
        m_wakeTarget.reset();
    }
    m_timer.reset();
    EndLoop();
}

bool DownloadScheduler::BeginLoop() {
    m_timer = std::make_unique<QTimer>();
    m_timer->setInterval(m_tickInterval);
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] {
        if (!IsFinished())
            OnTick();
    });
    m_timer->start();
    const std::lock_guard lock(m_wakeMutex);
    m_wakeTarget = std::make_unique<TickRequestTarget>([this] { OnTickRequest(); });
    PostTickRequestLocked();  // the first files start now, not a period later
    return true;
}

// The outcomes waiting for a commit are written; successes still in their slots become "O",
// and failures there stay "D" for a later run.
void DownloadScheduler::EndLoop() {
    m_background.Wait();
    TakeBackgroundCommit();
    SlotTable& slots = m_run.slots;
    RunWriteUnit(m_run.failure, [&] {
        Database& db = m_run.ThisThreadsConnection();
        if (!m_waitingOutcomes.Empty()) {
            CommitTickWrites(db, m_settings.title, m_settings.fileTable, m_waitingOutcomes);
            m_run.status.queued.fetch_sub(static_cast<int>(m_waitingOutcomes.outcomes.size()));
            m_waitingOutcomes = TickWrites{};
        }
        for (int s = 0; s < m_settings.maxDownloads; ++s) {
            if (slots.result[s].load() != SLOT_DONE)
                continue;
            SetFileStatus(db, m_settings.fileTable, slots.row[s].load(), kFileOver);
            m_run.status.queued.fetch_sub(1);
        }
    });
    m_alive.store(false);
}

// The file table learns to remember local paths, and every path a row of the project has
// claimed, in this run or an earlier one, is kept from the others.
void DownloadScheduler::LoadLocalNames(Database& db) {
    EnsureLocalPathColumn(db, m_settings.title);
    auto names = std::make_unique<LocalNames>(m_settings.naming);
    for (const FileClaim& claim : ReadFileClaims(db, m_settings.fileTable))
        names->AddClaim(claim.index, claim.localPath);
    m_names = std::move(names);
}

void DownloadScheduler::Wake() {
    const std::lock_guard lock(m_wakeMutex);
    PostTickRequestLocked();
}

void DownloadScheduler::PostTickRequestLocked() {
    if (!m_wakeTarget || m_wakePending.exchange(true))
        return;
    PostEvent(m_wakeTarget.get(), new QEvent(TickRequestTarget::EventType()));
}

void DownloadScheduler::OnTickRequest() {
    m_wakePending.store(false);
    if (!IsFinished())
        OnTick(TakenOutcomes::MayWait);
}
