// The scheduler's tick: the plan of write-backs and pending rows, its one commit, the
// workers' starts, and the finish.
#include <algorithm>
#include <memory>

#include "download/AttemptOutcome.h"
#include "download/DownloadScheduler.h"
#include "download/DownloadUrl.h"
#include "download/DownloadWorker.h"
#include "download/FileOrigin.h"
#include "download/FileRows.h"
#include "download/ObjectPath.h"
#include "download/TickPlan.h"
#include "run/RunContext.h"
#include "store/DataUnit.h"
#include "store/ProjectRecord.h"

namespace {

bool HasOutcome(int result) {
    return result == SLOT_FAILED || result == SLOT_DONE;
}

SlotOutcome OutcomeOf(const SlotTable& slots, int slot, int result) {
    return SlotOutcome{slot, slots.row[slot].load(),
                       result == SLOT_FAILED ? kFileFailed : kFileOver};
}

// The outcome of a finished slot, with its worker's reason when it failed.
void PlanOutcome(const RunContext& run, int slot, int result, TickWrites& writes) {
    const SlotOutcome outcome = OutcomeOf(run.slots, slot, result);
    writes.outcomes.push_back(outcome);
    if (result == SLOT_FAILED && run.keepsReasons) {
        std::string reason = run.slots.texts[slot].FailureReason();
        if (!reason.empty())
            writes.failures.push_back(RowReason{outcome.row, std::move(reason)});
    }
}

}  // namespace

void DownloadScheduler::OnTick(TakenOutcomes takenOutcomes) {
    if (m_run.StopRequested())
        return;
    TakeBackgroundCommit();
    const bool crawlIsOver = m_run.crawlers.CrawlIsOver();
    TickPlan plan;
    plan.firstPosition = m_run.files.scanPosition.load();
    bool finished = false;
    bool claimAhead = false;
    RunReadUnit(m_run.failure, [&] {
        finished = ScanFileTable(m_run.ThisThreadsConnection(), crawlIsOver, plan, claimAhead);
    });
    // A freed slot waits for neither the claims ahead nor the commit when its next row's path
    // is stored already.
    StartPlannedWorkers(plan, true);
    if (claimAhead && plan.startsGoOn && !m_background.Busy()) {
        const LocalNames::Round round(*m_names);
        RunReadUnit(m_run.failure, [&] { ClaimAhead(m_run.ThisThreadsConnection(), plan); });
    }
    // A read that failed midway keeps the rows placed (or claimed) before it: the scan
    // position has passed them, so they are written and started all the same.
    CarryOut(plan, takenOutcomes);
    if (!finished)
        return;
    m_background.Wait();
    TakeBackgroundCommit();
    if (!m_run.StopRequested())
        FinishProject();
}

// The rows that the scheduler holds learn the paths that the background commit wrote.
void DownloadScheduler::TakeBackgroundCommit() {
    const std::optional<BackgroundCommit::Finished> finished = m_background.TakeFinished();
    if (!finished || !finished->committed)
        return;
    for (const RowPath& path : finished->writes.paths)
        m_rows.SetLocalPath(path.row, path.path);
}

// Hands the waiting outcomes and the paths ahead to the background commit; false, with both
// left where they were, when it is busy or cannot start. A commit that fails there stops the
// run as one of the tick's would: no worker waits for it, its paths are claimed again by the
// next run and its outcomes stay "D".
bool DownloadScheduler::CommitInBackground(std::vector<RowPath>& ahead) {
    if (m_background.Busy())
        return false;
    TickWrites writes = std::exchange(m_waitingOutcomes, TickWrites{});
    writes.paths = std::move(ahead);
    const auto commit = [this](const TickWrites& handed) {
        const bool committed = CommitWrites(handed);
        if (committed)
            m_run.status.queued.fetch_sub(static_cast<int>(handed.outcomes.size()));
        return committed;
    };
    if (m_background.Start(writes, commit, [this] { Wake(); }))
        return true;
    ahead = std::move(writes.paths);
    writes.paths.clear();
    m_waitingOutcomes = std::move(writes);
    return false;
}

// Plans the tick; true when the project is finished once the plan is carried out. claimAhead:
// every slot is taken, and the paths of the rows that wait may be claimed. No read stays open
// after it, so none is open while the front-end waits for the user at the finish.
bool DownloadScheduler::ScanFileTable(Database& db, bool crawlIsOver, TickPlan& plan,
                                      bool& claimAhead) {
    if (!m_names)
        LoadLocalNames(db);
    m_rows.ForgetBefore(plan.firstPosition);
    const bool atEnd = m_rows.Find(db, plan.firstPosition) == nullptr;
    claimAhead = !atEnd && ScheduleRows(db, plan) == RowStep::NoSlot;
    const bool anyRunning = PlanWriteBacks(plan);
    return atEnd && crawlIsOver && !anyRunning;
}

// Plans the write-back of every finished slot that no row of the tick takes (PlaceRow plans
// those); true when some slot still runs.
bool DownloadScheduler::PlanWriteBacks(TickPlan& plan) const {
    bool anyRunning = false;
    for (int s = 0; s < m_settings.maxDownloads; ++s) {
        const int result = m_run.slots.result[s].load();
        if (result == SLOT_RUNNING)
            anyRunning = true;
        const bool taken = std::ranges::any_of(
            plan.starts, [s](const PlannedStart& start) { return start.slot == s; });
        if (HasOutcome(result) && !taken)
            PlanOutcome(m_run, s, result, plan.writes);
    }
    return anyRunning;
}

// Looks at no more than n pending rows; the slot cursor only moves forward. NoSlot: every
// slot is taken, and the rows from the scan position on wait for one.
DownloadScheduler::RowStep DownloadScheduler::ScheduleRows(Database& db, TickPlan& plan) {
    std::atomic<int>& position = m_run.files.scanPosition;
    int slot = 0;
    while (slot < m_settings.maxDownloads && !m_run.StopRequested()) {
        const FileRow* row = m_rows.Find(db, position.load());
        while (row != nullptr && row->status != kFilePending) {
            position.fetch_add(1);
            row = m_rows.Find(db, position.load());
        }
        if (row == nullptr)
            return RowStep::Wait;
        if (const RowStep step = PlaceRow(*row, slot, plan); step != RowStep::Next)
            return step;
        position.fetch_add(1);
        ++slot;
    }
    return m_run.StopRequested() ? RowStep::Wait : RowStep::NoSlot;
}

// Claims the local paths of the pending rows that wait for a slot, once fewer than n of them
// have a stored path, until 4n have one: the paths ride on this tick's commit (or the
// background commit), so a slot that frees later starts its next file at once, with nothing
// to commit first. Claims are made in the table's order and never past a row that waits for
// its robots.txt, so each row gets the name it would have got when its slot came. A row that
// cannot be claimed is left to PlaceRow, which drops it when the scan position gets there.
void DownloadScheduler::ClaimAhead(Database& db, TickPlan& plan) {
    const int n = m_settings.maxDownloads;
    int stored = 0;
    bool claiming = false;
    int index = m_run.files.scanPosition.load();
    for (int looked = 0; looked < 6 * n && stored < 4 * n; ++looked, ++index) {
        const FileRow* row = m_rows.Find(db, index);
        if (row == nullptr)
            return;
        index = row->index;
        if (row->status != kFilePending)
            continue;
        if (!row->localPath.empty()) {
            ++stored;
            continue;
        }
        if (!claiming && stored >= n)
            return;
        claiming = true;
        const auto objectPath = SplitFileUrl(row->url);
        if (!objectPath)
            continue;
        const std::optional<bool> allowed = m_run.robots.AllowsNow(row->url);
        if (!allowed)
            return;
        if (!*allowed)
            continue;
        if (auto local = m_names->Claim(row->index, *objectPath, "", SourceKey(row->url))) {
            plan.ahead.push_back(RowPath{row->index, local->path.Full()});
            ++stored;
        }
    }
}

// Plans to drop a row that cannot be downloaded, or to start its worker in the next free
// slot. Wait (its robots.txt has not come) and NoSlot (every slot runs): the row stays
// pending and the scan position stays on it. The local path is committed before the worker
// starts, in this tick or by an earlier one's ClaimAhead, so a later run (even after a kill)
// continues the same file. The slot cursor moves to the free slot only when the row takes it.
DownloadScheduler::RowStep DownloadScheduler::PlaceRow(const FileRow& row, int& slot,
                                                       TickPlan& plan) {
    const int position = m_run.files.scanPosition.load();
    const auto objectPath = SplitFileUrl(row.url);
    if (!objectPath) {
        plan.writes.dropped.push_back(RowStatus{position, kFileOver});
        return RowStep::Next;
    }
    // The tick never waits for a robots.txt: the row waits for the next tick, which the
    // answer's arrival brings at once.
    const std::optional<bool> allowed = m_run.robots.AllowsNow(row.url);
    if (!allowed)
        return RowStep::Wait;
    if (!*allowed) {
        plan.writes.dropped.push_back(RowStatus{position, kFileOver});
        if (m_run.keepsReasons)
            plan.writes.failures.push_back(RowReason{position, std::string(kReasonRobots)});
        return RowStep::Next;
    }
    int freeSlot = slot;
    while (freeSlot < m_settings.maxDownloads &&
           m_run.slots.result[freeSlot].load() == SLOT_RUNNING)
        ++freeSlot;
    if (freeSlot >= m_settings.maxDownloads)
        return RowStep::NoSlot;
    auto local = m_names->Claim(row.index, *objectPath, row.localPath, SourceKey(row.url));
    if (!local) {
        plan.writes.dropped.push_back(RowStatus{position, kFileFailed});
        if (m_run.keepsReasons)
            plan.writes.failures.push_back(RowReason{position, std::string(kReasonNoLocalName)});
        return RowStep::Next;
    }
    std::string path = local->path.Full();
    const bool pathIsStored = path == row.localPath;
    if (!pathIsStored)
        plan.writes.paths.push_back(RowPath{row.index, std::move(path)});
    slot = freeSlot;
    // Nothing runs in the slot: its outcome can change no more until it is written back.
    if (const int result = m_run.slots.result[slot].load(); HasOutcome(result))
        PlanOutcome(m_run, slot, result, plan.taken);
    plan.starts.push_back(PlannedStart{slot, position, row, std::move(*local),
                                       TypeText(SplitObjectPath(*objectPath).extension),
                                       pathIsStored});
    return RowStep::Next;
}

// Starts the rest of the tick's workers (those whose local path was stored already have
// started), once the tick's writes are committed. Writes that cannot be committed
// (the database is full or locked) stop the run as a pause before any worker whose path they
// carry starts, as a later run could not find its file under its name: the slots not yet
// taken again keep their outcomes for the scheduler's end, and when that cannot write them
// either (or a taken slot's outcome was in the failed commit), the rows stay "D" and the
// next run downloads the files again, or finds them complete. A worker that cannot start, or
// a stop, leaves the scan position on its row.
//
// The outcomes of the slots that the tick takes again have left their slots: under MayWait,
// a tick that has nothing else to write and started all its workers leaves them waiting for
// a later commit, up to 2n of them, so handing freed slots on costs no commit each time.
// When nothing of the tick waits for a commit, the outcomes and the paths claimed ahead go
// to the background commit, and the scheduler goes on while a job thread writes them.
void DownloadScheduler::CarryOut(TickPlan& plan, TakenOutcomes takenOutcomes) {
    const std::vector<PlannedStart>& starts = plan.starts;
    // The outcomes of slots that freed while no row was left for them (the tick's only other
    // writes): they wait in memory as the taken ones do, and their slots go idle now.
    if (plan.writes.dropped.empty() && plan.writes.paths.empty() && plan.tried == starts.size()) {
        for (const SlotOutcome& outcome : plan.writes.outcomes)
            m_run.slots.result[outcome.slot].store(SLOT_IDLE);
        m_waitingOutcomes.Append(std::exchange(plan.writes, TickWrites{}));
    }
    // A slot whose outcome is written goes idle, unless a worker runs in it again.
    std::vector<int> idled;
    for (const SlotOutcome& outcome : plan.writes.outcomes)
        idled.push_back(outcome.slot);
    const auto tried = starts.begin() + static_cast<std::ptrdiff_t>(plan.tried);
    for (const SlotOutcome& outcome : plan.taken.outcomes) {
        if (std::none_of(starts.begin(), tried,
                         [&](const PlannedStart& start) { return start.slot == outcome.slot; }))
            idled.push_back(outcome.slot);
    }
    m_waitingOutcomes.Append(std::move(plan.taken));
    // Nothing of the tick waits for a commit: no start, no slot to idle, no row to drop.
    const bool nothingWaits = plan.writes.Empty() && idled.empty() && plan.tried == starts.size();
    const bool outcomesWait = takenOutcomes == TakenOutcomes::MayWait && nothingWaits &&
                              !starts.empty() &&
                              std::ssize(m_waitingOutcomes.outcomes) < 2 * m_settings.maxDownloads;
    if (outcomesWait && plan.ahead.empty())
        return;
    const bool anyToWrite = !plan.ahead.empty() || !m_waitingOutcomes.Empty();
    if (nothingWaits && anyToWrite && CommitInBackground(plan.ahead))
        return;
    TickWrites& writes = plan.writes;
    writes.Append(std::exchange(m_waitingOutcomes, TickWrites{}));
    writes.paths.insert(writes.paths.end(), std::make_move_iterator(plan.ahead.begin()),
                        std::make_move_iterator(plan.ahead.end()));
    if (!writes.Empty() && !CommitWrites(writes)) {
        m_run.files.scanPosition.store(plan.firstPosition);
        return;
    }
    m_run.status.queued.fetch_sub(static_cast<int>(writes.outcomes.size()));
    for (const int slot : idled)
        m_run.slots.result[slot].store(SLOT_IDLE);
    for (const RowStatus& dropped : writes.dropped) {
        m_run.status.queued.fetch_sub(1);
        m_rows.SetStatus(dropped.row, dropped.status);
    }
    for (const RowPath& path : writes.paths)
        m_rows.SetLocalPath(path.row, path.path);
    StartPlannedWorkers(plan, false);
}

// Commits the writes on the store's writing connection; false, and the run stops, when they
// cannot be. Runs on the scheduler's thread or the background commit's.
bool DownloadScheduler::CommitWrites(const TickWrites& writes) {
    return RunWriteUnit(m_run.failure, [&] {
        m_run.store.Write([&](Database& db) {
            CommitTickWrites(db, m_settings.title, m_settings.fileTable, writes);
        });
    });
}

// Starts the planned workers not tried yet, in order; storedPathsOnly: up to the first that
// needs the tick's commit.
void DownloadScheduler::StartPlannedWorkers(TickPlan& plan, bool storedPathsOnly) {
    while (plan.startsGoOn && plan.tried < plan.starts.size() &&
           (!storedPathsOnly || plan.starts[plan.tried].pathIsStored))
        plan.startsGoOn = StartPlanned(plan.starts[plan.tried++]);
}

// Starts the planned worker; false, with the scan position back on its row, when it cannot
// start or the run stops.
bool DownloadScheduler::StartPlanned(const PlannedStart& start) {
    if (!m_run.StopRequested() &&
        StartWorker(start.slot, start.position, start.row, start.local, start.type))
        return true;
    m_run.files.scanPosition.store(start.position);
    return false;
}

// Claims the slot and starts its worker; a worker that cannot start gives the slot back
// (the row keeps its local path for the next try). The row's own file from an earlier
// claim is continued, not replaced.
bool DownloadScheduler::StartWorker(int slot, int position, const FileRow& row,
                                    const LocalChoice& local, const std::string& type) {
    m_run.slots.row[slot].store(position);
    m_run.slots.result[slot].store(SLOT_RUNNING);
    m_run.slots.texts[slot].SetUrl(row.url);
    m_run.NotifySlotChanged(slot);
    const std::string url =
        MakeDownloadUrl(row.url, m_settings.startUrl, m_settings.username, m_settings.password);
    auto worker = std::make_unique<DownloadWorker>(
        m_run, url, local.path, slot, type, m_settings.naming.existingFiles,
        m_settings.maximumBytes, local.ownFile, SourceKey(row.url));
    if (m_workers.Start(std::move(worker), [this] { Wake(); }))
        return true;
    m_run.slots.result[slot].store(SLOT_IDLE);
    return false;
}

// The list is emptied, the user acknowledges "Accomplished!", then the project is done.
// A stop that ends the wait leaves the run state to run control.
void DownloadScheduler::FinishProject() {
    // The log is copied while the front-end reads the outcome, not at the close after it.
    m_run.store.CheckpointSoon();
    EngineEvents& receiver = m_run.events;
    receiver.PostProjectDone(m_settings.maxDownloads);
    if (receiver.ShowAccomplished(m_run.stop.Token())) {
        m_run.status.state.exchange(RUN_DONE);
        receiver.PostDoneCaption(m_settings.title);
    }
    quit();
    m_finished.store(1);
}
