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
            pending.woken.wait(lock);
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
        // Each member is woken by its own signal, under the lock: once it sees its write
        // finished it may return, and its signal goes with it. Of the writes that queued
        // meanwhile, the first is woken to commit the next group; the others sleep on.
        for (Pending* member : group) {
            member->finished = true;
            if (member != &pending)
                member->woken.notify_one();
        }
        m_committing = false;
        if (!m_queue.empty())
            m_queue.front()->woken.notify_one();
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
