// The scheduler's tick: write-back, scheduling of pending rows, and the finish.
#include <memory>

#include "download/DownloadScheduler.h"
#include "download/DownloadUrl.h"
#include "download/DownloadWorker.h"
#include "download/FileOrigin.h"
#include "download/FileRows.h"
#include "download/ObjectPath.h"
#include "run/RunContext.h"
#include "store/DataUnit.h"
#include "store/ProjectRecord.h"

namespace {

bool HasOutcome(int result) {
    return result == SLOT_FAILED || result == SLOT_DONE;
}

}  // namespace

void DownloadScheduler::OnTick() {
    if (m_run.StopRequested())
        return;
    const bool crawlIsOver = m_run.crawlers.CrawlIsOver();
    bool finished = false;
    RunReadUnit(m_run.failure,
                [&] { finished = ScanFileTable(m_run.ThisThreadsConnection(), crawlIsOver); });
    if (finished && !m_run.StopRequested())
        FinishProject();
}

// True when the project is finished. The cursor is closed before the caller shows the
// finish, so no statement stays open while the front-end waits for the user.
bool DownloadScheduler::ScanFileTable(Database& db, bool crawlIsOver) {
    if (!m_names)
        LoadLocalNames(db);
    FileRowCursor rows(db, m_settings.fileTable, m_run.files.scanPosition.load());
    if (rows.AtEnd()) {
        const bool anyRunning = WriteBackFinished(db);
        return crawlIsOver && !anyRunning;
    }
    ScheduleRows(db, rows);
    return false;
}

// Writes back every finished slot of the run; true when some slot still runs.
bool DownloadScheduler::WriteBackFinished(Database& db) {
    bool anyRunning = false;
    for (int s = 0; s < m_settings.maxDownloads; ++s) {
        const int result = m_run.slots.result[s].load();
        if (result == SLOT_RUNNING)
            anyRunning = true;
        if (HasOutcome(result))
            WriteBackSlot(db, s);
    }
    return anyRunning;
}

// Looks at no more than n pending rows; the slot cursor only moves forward.
void DownloadScheduler::ScheduleRows(Database& db, FileRowCursor& rows) {
    int slot = 0;
    while (slot < m_settings.maxDownloads && !m_run.StopRequested() && !rows.AtEnd()) {
        while (!rows.AtEnd() && rows.Current().status != kFilePending) {
            rows.Next();
            m_run.files.scanPosition.fetch_add(1);
        }
        if (rows.AtEnd())
            break;
        if (PlaceRow(db, rows.Current(), slot) == RowStep::Wait)
            break;
        rows.Next();
        m_run.files.scanPosition.fetch_add(1);
        ++slot;
    }
}

// Drops a row that cannot be downloaded, or starts its worker in the next free slot.
// Wait: the row stays pending and the scan position stays on it. The local path is only
// claimed once a slot is free, and it is stored before the worker starts, so a later run
// (even after a kill) continues the same file. The slot cursor moves to the free slot only
// when the row takes it.
DownloadScheduler::RowStep DownloadScheduler::PlaceRow(Database& db, const FileRow& row,
                                                       int& slot) {
    const auto objectPath = SplitFileUrl(row.url);
    if (!objectPath) {
        DropRow(db, kFileOver);
        return RowStep::Next;
    }
    int freeSlot = slot;
    while (freeSlot < m_settings.maxDownloads &&
           m_run.slots.result[freeSlot].load() == SLOT_RUNNING)
        ++freeSlot;
    if (freeSlot >= m_settings.maxDownloads)
        return RowStep::Wait;
    const auto local = m_names->Claim(row.index, *objectPath, row.localPath, SourceKey(row.url));
    if (!local) {
        DropRow(db, kFileFailed);
        return RowStep::Next;
    }
    // A path that cannot be stored stops the run before the file is started: a later run
    // could not find the file under its name.
    if (const std::string path = local->path.Full(); path != row.localPath) {
        if (!RunWriteUnit(m_run.failure,
                          [&] { SetFileLocalPath(db, m_settings.fileTable, row.index, path); }))
            return RowStep::Wait;
    }
    slot = freeSlot;
    const std::string type = TypeText(SplitObjectPath(*objectPath).extension);
    if (HasOutcome(m_run.slots.result[slot].load()))
        WriteBackSlot(db, slot);
    if (m_run.StopRequested())
        return RowStep::Wait;
    return StartWorker(slot, row, *local, type) ? RowStep::Next : RowStep::Wait;
}

// Claims the slot and starts its worker; a worker that cannot start gives the slot back
// (the row keeps its local path for the next try). The row's own file from an earlier
// claim is continued, not replaced.
bool DownloadScheduler::StartWorker(int slot, const FileRow& row, const LocalChoice& local,
                                    const std::string& type) {
    m_run.slots.row[slot].store(m_run.files.scanPosition.load());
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

void DownloadScheduler::DropRow(Database& db, std::string_view status) {
    if (RunWriteUnit(m_run.failure, [&] {
            SetFileStatus(db, m_settings.fileTable, m_run.files.scanPosition.load(), status);
        }))
        m_run.status.queued.fetch_sub(1);
}

// An outcome that cannot be written (the database is full or locked) stops the run as a
// pause: the slot keeps it for the scheduler's end, and when that cannot write it either, the
// row stays "D" and the next run downloads the file again.
void DownloadScheduler::WriteBackSlot(Database& db, int slot) {
    const int result = m_run.slots.result[slot].load();
    const bool written = RunWriteUnit(m_run.failure, [&] {
        SetFileStatus(db, m_settings.fileTable, m_run.slots.row[slot].load(),
                      result == SLOT_FAILED ? kFileFailed : kFileOver);
    });
    if (!written)
        return;
    m_run.status.queued.fetch_sub(1);
    m_run.slots.result[slot].store(SLOT_IDLE);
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
