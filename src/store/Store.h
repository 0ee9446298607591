// The project store: the database file of a data directory and its key. Every thread that
// uses the store gets a connection of its own (besides the writing one, the shared reading
// one and the checkpoints' one below), opened on its first use (write-ahead logging, synchronous
// NORMAL) and kept for the thread's life: an open reads and checks the file's first page, and the
// first one of the process also derives its key (Database::Open). A thread's connection is closed
// when the thread ends, and all of them when the Store ends. A thread sees another thread's rows
// once they are committed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

class Database;

class Store {
  public:
    // Opens nothing yet. Its owner hands it to those who work on it: the workspace of project
    // control, and each run.
    Store(std::string dataDirectory, std::optional<std::string> key);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    const std::string& dataDirectory() const;
    std::string databasePath() const;

    // The calling thread's connection, opened when it has none. Throws DbError when it cannot
    // be opened; the next call tries again.
    Database& ThisThreadsConnection();

    // Runs write on the store's writing connection, in the writers' turn (the other
    // connections' writes wait meanwhile), from any thread, and commits it; the writes that
    // callers on other threads hand over meanwhile are committed with it (CommitGroups), so
    // write does only database work and may run on one of their threads, and twice when
    // another write of its group fails (what it hands back it sets). The crawlers' page
    // commits go this way: as one connection writes them all, its page cache stays valid from
    // one commit to the next, where a connection of its own would read (and decrypt) the pages
    // again after every other thread's commit. Throws what write throws, DbError when the
    // group's commit fails, and DbError when the connection cannot be opened (the next call
    // tries again). afterCommit, when given, runs once write is committed, in the order of the
    // writes (CommitGroups::Run); it may run on another caller's thread.
    void Write(const std::function<void(Database&)>& write,
               const std::function<void()>& afterCommit = {});

    // Runs read on the store's shared reading connection, one caller at a time, from any
    // thread; opened on the first use. The crawlers read the link table this way: their reads
    // come one at a time anyway (under the frontier's lock), where a connection per crawler
    // cost an open (its first page read and checked) and a close each. Throws what read
    // throws, and DbError when the connection cannot be opened (the next call tries again).
    void ReadShared(const std::function<void(Database&)>& read);

    // Has a job thread copy the write-ahead log into the database file now, while the callers
    // go on (a commit that grows the log by 1000 pages asks the same), so that the close at the
    // end has little left to copy. A copy already asked for and not yet done is not asked again.
    void CheckpointSoon();

    // Closes every thread's connection (compaction replaces the file under them); each opens
    // again on its thread's next use. Only while no other thread works on the store: a
    // connection with a statement or a transaction open makes it throw DbError and close none.
    void CloseAllConnections();

    // Throws DbError when another thread's connection has a statement or a transaction open
    // (dropping a table under it would pull the table from under that thread).
    void RequireOtherThreadsIdle() const;

    // Connections open now, on all threads.
    int OpenConnectionCount() const;

    struct Connections;

  private:
    std::shared_ptr<Connections> m_connections;
};

// The database file in a data directory: dir + "/QJfenn.qjf".
std::string DatabasePath(const std::string& dataDirectory);
