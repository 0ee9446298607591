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

void DownloadScheduler::OnTick() {
    if (m_run.StopRequested())
        return;
    const bool crawlIsOver = m_run.crawlers.CrawlIsOver();
    TickPlan plan;
    plan.firstPosition = m_run.files.scanPosition.load();
    bool finished = false;
    RunReadUnit(m_run.failure, [&] {
        finished = ScanFileTable(m_run.ThisThreadsConnection(), crawlIsOver, plan);
    });
    // A read that failed midway keeps the rows placed before it: the scan position has
    // passed them, so they are written and started all the same.
    CarryOut(plan);
    if (finished && !m_run.StopRequested())
        FinishProject();
}

// Plans the tick; true when the project is finished once the plan is carried out. No read
// stays open after it, so none is open while the front-end waits for the user at the finish.
bool DownloadScheduler::ScanFileTable(Database& db, bool crawlIsOver, TickPlan& plan) {
    if (!m_names)
        LoadLocalNames(db);
    m_rows.ForgetBefore(plan.firstPosition);
    const bool atEnd = m_rows.Find(db, plan.firstPosition) == nullptr;
    if (!atEnd)
        ScheduleRows(db, plan);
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

// Looks at no more than n pending rows; the slot cursor only moves forward.
void DownloadScheduler::ScheduleRows(Database& db, TickPlan& plan) {
    std::atomic<int>& position = m_run.files.scanPosition;
    int slot = 0;
    while (slot < m_settings.maxDownloads && !m_run.StopRequested()) {
        const FileRow* row = m_rows.Find(db, position.load());
        while (row != nullptr && row->status != kFilePending) {
            position.fetch_add(1);
            row = m_rows.Find(db, position.load());
        }
        if (row == nullptr || PlaceRow(*row, slot, plan) == RowStep::Wait)
            break;
        position.fetch_add(1);
        ++slot;
    }
}

// Plans to drop a row that cannot be downloaded, or to start its worker in the next free
// slot. Wait: the row stays pending and the scan position stays on it. The local path is
// only claimed once a slot is free, and it is committed before the worker starts, so a later
// run (even after a kill) continues the same file. The slot cursor moves to the free slot
// only when the row takes it.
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
        return RowStep::Wait;
    auto local = m_names->Claim(row.index, *objectPath, row.localPath, SourceKey(row.url));
    if (!local) {
        plan.writes.dropped.push_back(RowStatus{position, kFileFailed});
        if (m_run.keepsReasons)
            plan.writes.failures.push_back(RowReason{position, std::string(kReasonNoLocalName)});
        return RowStep::Next;
    }
    if (std::string path = local->path.Full(); path != row.localPath)
        plan.writes.paths.push_back(RowPath{row.index, std::move(path)});
    slot = freeSlot;
    // Nothing runs in the slot: its outcome can change no more until it is written back.
    if (const int result = m_run.slots.result[slot].load(); HasOutcome(result))
        PlanOutcome(m_run, slot, result, plan.writes);
    plan.starts.push_back(PlannedStart{slot, position, row, std::move(*local),
                                       TypeText(SplitObjectPath(*objectPath).extension)});
    return RowStep::Next;
}

// Commits the tick's writes, then starts its workers in the table's order. Writes that cannot
// be committed (the database is full or locked) stop the run as a pause before any of the
// tick's workers starts, as a later run could not find their files under their names: the
// slots keep their outcomes for the scheduler's end, and when that cannot write them either,
// the rows stay "D" and the next run downloads the files again. A worker that cannot start,
// or a stop, leaves the scan position on its row.
void DownloadScheduler::CarryOut(const TickPlan& plan) {
    const TickWrites& writes = plan.writes;
    if (!writes.Empty()) {
        const bool committed = RunWriteUnit(m_run.failure, [&] {
            m_run.store.Write([&](Database& db) {
                CommitTickWrites(db, m_settings.title, m_settings.fileTable, writes);
            });
        });
        if (!committed) {
            m_run.files.scanPosition.store(plan.firstPosition);
            return;
        }
    }
    for (const SlotOutcome& outcome : writes.outcomes) {
        m_run.status.queued.fetch_sub(1);
        m_run.slots.result[outcome.slot].store(SLOT_IDLE);
    }
    for (const RowStatus& dropped : writes.dropped) {
        m_run.status.queued.fetch_sub(1);
        m_rows.SetStatus(dropped.row, dropped.status);
    }
    for (const RowPath& path : writes.paths)
        m_rows.SetLocalPath(path.row, path.path);
    for (const PlannedStart& start : plan.starts) {
        if (m_run.StopRequested() ||
            !StartWorker(start.slot, start.position, start.row, start.local, start.type)) {
            m_run.files.scanPosition.store(start.position);
            return;
        }
    }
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
    EngineEvents& receiver = m_run.events;
    receiver.PostProjectDone(m_settings.maxDownloads);
    if (receiver.ShowAccomplished(m_run.stop.Token())) {
        m_run.status.state.exchange(RUN_DONE);
        receiver.PostDoneCaption(m_settings.title);
    }
    quit();
    m_finished.store(1);
}
