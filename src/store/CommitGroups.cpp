#include "store/CommitGroups.h"

#include <sqlite3.h>

#include <utility>

#include "platform/Database.h"

void CommitGroups::Run(const Write& write, const std::function<void()>& afterCommit,
                       const Turn& turn) {
    Pending pending;
    pending.write = &write;
    pending.afterCommit = &afterCommit;
    std::unique_lock lock(m_mutex);
    m_queue.push_back(&pending);
    while (!pending.finished) {
        if (m_committing) {
            m_finished.wait(lock);
            continue;
        }
        // The queue holds this write too: it is committed in this group.
        m_committing = true;
        const std::vector<Pending*> group = std::exchange(m_queue, {});
        lock.unlock();
        Commit(group, turn);
        for (Pending* member : group) {
            if (member->error || !*member->afterCommit)
                continue;
            try {
                (*member->afterCommit)();
            } catch (...) {
                member->error = std::current_exception();
            }
        }
        lock.lock();
        for (Pending* member : group)
            member->finished = true;
        m_committing = false;
        m_finished.notify_all();
    }
    if (pending.error)
        std::rethrow_exception(pending.error);
}

void CommitGroups::Commit(const std::vector<Pending*>& group, const Turn& turn) {
    try {
        turn([&](Database& db) {
            Transaction transaction(db);
            for (Pending* member : group) {
                try {
                    Transaction own(db);
                    (*member->write)(db);
                    own.Commit();
                } catch (...) {
                    member->error = std::current_exception();
                    // A failure that ended the whole transaction (SQLite rolls back on a full
                    // disk, for one) took the group's earlier writes with it: they all fail.
                    if (sqlite3_get_autocommit(db.handle()) != 0)
                        throw;
                }
            }
            transaction.Commit();
        });
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        for (Pending* member : group) {
            if (!member->error)
                member->error = error;
        }
    }
}
