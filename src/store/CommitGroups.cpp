#include "store/CommitGroups.h"

#include <sqlite3.h>

#include <utility>

#include "platform/Database.h"

void CommitGroups::Run(const Write& write, const std::function<void()>& afterCommit,
                       const Turn& turn) {
    // Shared with the group: its committer wakes the members after letting go of the lock,
    // when a member that has seen its write finished may already have returned.
    const auto pending = std::make_shared<Pending>();
    pending->write = &write;
    pending->afterCommit = &afterCommit;
    std::unique_lock lock(m_mutex);
    m_queue.push_back(pending);
    while (m_committing && !pending->finished)
        pending->woken.wait(lock);
    if (!pending->finished) {
        // The queue holds this write too: it is committed in this group.
        m_committing = true;
        const std::vector<std::shared_ptr<Pending>> group = std::exchange(m_queue, {});
        lock.unlock();
        Commit(group, turn);
        for (const std::shared_ptr<Pending>& member : group) {
            if (member->error || !*member->afterCommit)
                continue;
            try {
                (*member->afterCommit)();
            } catch (...) {
                member->error = std::current_exception();
            }
        }
        lock.lock();
        for (const std::shared_ptr<Pending>& member : group)
            member->finished = true;
        m_committing = false;
        // Of the writes that queued meanwhile, the first is woken to commit the next group;
        // the others sleep on.
        const std::shared_ptr<Pending> next = m_queue.empty() ? nullptr : m_queue.front();
        lock.unlock();
        for (const std::shared_ptr<Pending>& member : group) {
            if (member != pending)
                member->woken.notify_one();
        }
        if (next)
            next->woken.notify_one();
    }
    if (pending->error)
        std::rethrow_exception(pending->error);
}

// The writes run straight in the group's transaction first: a savepoint for each would copy
// every page it changes, encrypted, into the statement journal, which costs about what the
// commit costs. Only when one of them fails is the transaction undone and the group run again
// with a savepoint for each write, which leaves out just the one that fails; the others' writes
// run twice then, but the first time left nothing behind. A group of one has nothing to keep.
void CommitGroups::Commit(const std::vector<std::shared_ptr<Pending>>& group, const Turn& turn) {
    try {
        turn([&](Database& db) {
            if (CommitTogether(group, db) || group.size() == 1)
                return;
            CommitEachInSavepoint(group, db);
        });
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        for (const std::shared_ptr<Pending>& member : group) {
            if (!member->error)
                member->error = error;
        }
    }
}

bool CommitGroups::CommitTogether(const std::vector<std::shared_ptr<Pending>>& group,
                                  Database& db) {
    Transaction transaction(db);
    for (const std::shared_ptr<Pending>& member : group) {
        try {
            (*member->write)(db);
        } catch (...) {
            if (group.size() == 1)
                member->error = std::current_exception();
            return false;
        }
    }
    transaction.Commit();
    return true;
}

void CommitGroups::CommitEachInSavepoint(const std::vector<std::shared_ptr<Pending>>& group,
                                         Database& db) {
    Transaction transaction(db);
    for (const std::shared_ptr<Pending>& member : group) {
        try {
            Transaction own(db);
            (*member->write)(db);
            own.Commit();
        } catch (...) {
            member->error = std::current_exception();
            // A failure that ended the whole transaction (SQLite rolls back on a full disk, for
            // one) took the group's earlier writes with it: they all fail.
            if (sqlite3_get_autocommit(db.handle()) != 0)
                throw;
        }
    }
    transaction.Commit();
}
