// Commits of many threads' writes together. Writes that arrive while a group is committed wait
// and form the next group, which the first of them commits for all in one transaction: a
// commit encrypts and appends every database page it changed, and the crawlers' writes change
// mostly the same few pages (the link table's last leaf, its indexes), so a group costs little
// more than a single write does. A write that fails leaves the others of its group (which then
// runs again, with a savepoint for each write), and its caller returns only once its group is
// committed, or throws what failed its write or the group's commit: a caller sees what a
// transaction of its own would give it.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class Database;

class CommitGroups {
  public:
    using Write = std::function<void(Database&)>;
    // Hands the writing connection to a group, in the writers' turn; throws when the connection
    // cannot be had.
    using Turn = std::function<void(const Write& group)>;

    // Runs write in the next group and returns when that group is committed. write does only
    // database work (it may run on another caller's thread, and twice when another write of
    // its group fails: what it hands back it sets, never adds to) and must not write through
    // another connection of the file. afterCommit, when given, runs once the group is
    // committed without a failure of write, in the order the writes ran, before the next group
    // begins: what a caller counts of its write is counted in the order of the table's rows.
    // It may run on another caller's thread too, and must not hand a write to CommitGroups; a
    // lock it takes must not be held by a caller of Run.
    void Run(const Write& write, const std::function<void()>& afterCommit, const Turn& turn);

  private:
    struct Pending {
        const Write* write = nullptr;
        const std::function<void()>* afterCommit = nullptr;
        std::exception_ptr error;
        bool finished = false;          // under m_mutex
        std::condition_variable woken;  // with m_mutex
    };

    static void Commit(const std::vector<std::shared_ptr<Pending>>& group, const Turn& turn);
    // All writes in one transaction, committed; false, with nothing written, when one throws
    // (the error is kept only for a group of one).
    static bool CommitTogether(const std::vector<std::shared_ptr<Pending>>& group, Database& db);
    // Each write in a savepoint of the group's transaction: one that fails is left out.
    static void CommitEachInSavepoint(const std::vector<std::shared_ptr<Pending>>& group,
                                      Database& db);

    std::mutex m_mutex;
    std::vector<std::shared_ptr<Pending>> m_queue;  // under m_mutex
    bool m_committing = false;                      // under m_mutex: a group is being committed
};
