// A thin RAII layer over SQLCipher (encrypted SQLite). One Database is one connection, used
// by one thread at a time (it is opened without SQLite's own mutex). Every failure is a
// DbError, which the data units of the store catch.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

class DbError : public std::runtime_error {
  public:
    DbError(int code, const std::string& what) : DbError(code, what, what) {}
    DbError(int code, const std::string& what, std::string reason)
        : std::runtime_error(what), m_code(code), m_reason(std::move(reason)) {}
    int code() const { return m_code; }
    // The database's own words for the failure ("database or disk is full"), without the
    // step that met it.
    const std::string& reason() const { return m_reason; }

  private:
    int m_code;
    std::string m_reason;
};

// The store's files hold the sites' passwords, so only their owner may read them, whatever
// the umask. Creates path as an empty file with mode 0600 when nothing of that name exists;
// takes the permissions of group and others off an existing regular file. Best effort: a
// file that cannot be created or changed is left to the open that follows.
void CreateOwnerOnlyFile(const std::string& path);
// The same for a file that exists; a missing one stays missing.
void RestrictToOwner(const std::string& path);

class Statement;

class Database {
  public:
    // Opens (and creates when missing) the file at path, readable by its owner only, as are
    // its write-ahead log, shared memory and journal (SQLite gives them the file's
    // permissions). With a key the file is encrypted with it; a wrong key makes the first
    // read fail. The key is the passphrase: SQLCipher's costly derivation of the file's raw
    // key from it runs once per file and process (DatabaseKey.h), and every further connection
    // is keyed with that raw key. Its page cache is small (256 KiB), as the engine opens one
    // per thread.
    static std::unique_ptr<Database> Open(const std::string& path,
                                          const std::optional<std::string>& key);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs one or more statements without results.
    void Exec(std::string_view sql);
    // Write-ahead logging with synchronous NORMAL: committed rows survive a killed process.
    void UseWriteAheadLog();
    // Moves everything of the write-ahead log into the database file.
    void Checkpoint();
    // Takes this connection's commits off checkpoints: after a commit that leaves `pages` or
    // more pages in the write-ahead log, and again after each further `pages`, grown is called
    // instead (on the committing thread, inside the commit, so it only asks someone else to
    // CheckpointPassive).
    void CallWhenLogGrows(int pages, std::function<void()> grown);
    // Copies what it can of the write-ahead log into the database file, without waiting for
    // the readers or the writer of the other connections.
    void CheckpointPassive();

    // The statement of this SQL text, prepared once per connection and kept: it comes reset,
    // with its bindings cleared, and goes back to the connection when the handle ends. A
    // text whose statement is out already gets one of its own for that handle.
    Statement Cached(std::string_view sql);
    // Statements prepared for Cached since the connection was opened (a reuse prepares none).
    std::size_t CachedPrepareCount() const { return m_cachedPrepares; }

    // True while a statement or a transaction of this connection is open: closing it now
    // would pull the connection from under its user.
    bool InUse() const;

    sqlite3* handle() const { return m_sqlite; }
    // The connections of one database file take turns to write: each write outside a
    // transaction holds this lock while it steps (and so commits), so two of them never meet
    // in SQLite's busy handler, which sleeps. Null: no turns are kept.
    void ShareWriterLock(std::shared_ptr<std::mutex> lock) { m_writerLock = std::move(lock); }
    std::mutex* writerLock() const { return m_writerLock.get(); }
    const std::string& path() const { return m_path; }
    [[noreturn]] void Fail(int code, std::string_view context) const;
    [[noreturn]] static void FailWith(int code, std::string_view context,
                                      const std::string& reason);

  private:
    friend class Statement;
    friend class Transaction;

    struct CachedSlot {
        sqlite3_stmt* statement = nullptr;
        bool lent = false;
    };

    Database(sqlite3* db, std::string path) : m_sqlite(db), m_path(std::move(path)) {}
    // Opens the file, keyed with key (a passphrase or a raw key literal) when there is one,
    // and reads it once.
    static std::unique_ptr<Database> OpenKeyed(const std::string& path,
                                               std::optional<std::string_view> key);
    void FinalizeCached();
    // Exec for one statement without results that runs often (BEGIN, COMMIT): prepared once
    // per connection and kept in the cache.
    void ExecPrepared(std::string_view sql);
    // Makes room for one more cached statement: drops those not lent out when the cache is full.
    void TrimCache();

    sqlite3* m_sqlite;
    std::string m_path;
    std::unordered_map<std::string, CachedSlot> m_cache;
    std::size_t m_cachedPrepares = 0;
    // Open statements and transactions; read by other threads (InUse), changed by the owner.
    std::atomic<int> m_users{0};
    std::shared_ptr<std::mutex> m_writerLock;
    int m_logGrownPages = 0;
    int m_logPagesAsked = 0;  // the log's pages when grown was called last
    std::function<void()> m_logGrown;
};

// A prepared statement; bind indexes are 1-based, column indexes 0-based. Either its own
// (prepared here, finalized at its end) or lent by its connection's cache (Database::Cached).
class Statement {
  public:
    Statement(Database& db, std::string_view sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, int value) { return Bind(index, static_cast<std::int64_t>(value)); }
    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, const char* text) { return Bind(index, std::string_view(text)); }
    Statement& Bind(int index, const std::string& text) {
        return Bind(index, std::string_view(text));
    }

    // Advances to the next row: true on a row, false when the statement is done.
    bool Step();
    // Runs a statement without result rows to its end.
    void Run();
    void Reset();

    int ColumnCount() const;
    std::int64_t ColumnInt(int column) const;
    std::string ColumnText(int column) const;
    bool ColumnIsNull(int column) const;

    // SQLite's statement: the same one each time the cache lends it.
    sqlite3_stmt* handle() const { return m_stmt; }

  private:
    friend class Database;
    // A statement lent by the cache, which takes it back when the handle ends.
    Statement(Database& db, sqlite3_stmt* statement, bool* lent);

    Database* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    bool* m_lent = nullptr;  // the cache slot's flag; null for a statement of its own
};

// A write transaction: BEGIN IMMEDIATE takes the write lock at once (waiting for another
// writer up to the busy timeout), so it never has to upgrade a read, which could only fail.
// Rolled back at its end unless committed. On a connection that shares a writer lock it holds
// that lock from its begin to its end, so the writes of the other connections wait their turn
// on it instead of in SQLite's busy handler; its own statements then step without it. Begun
// inside another transaction of the connection it is, by default, a savepoint of that one: its
// end without a commit undoes only its own writes, and its commit keeps them for the outer
// commit.
class Transaction {
  public:
    // What a transaction begun inside another one of its connection is. Savepoint: as above.
    // Outer: nothing of its own, its writes are the outer transaction's, which undoes them with
    // the rest. For writes whose callers undo the outer transaction (or a savepoint of theirs)
    // when they throw: a savepoint copies every page that is changed under it, encrypted, into
    // the statement journal, which costs about as much as committing the page.
    enum class Inside { Savepoint, Outer };

    explicit Transaction(Database& db, Inside inside = Inside::Savepoint);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();

  private:
    Database& m_db;
    std::unique_lock<std::mutex> m_turn;
    bool m_nested = false;
    bool m_open = false;
    bool m_partOfOuter = false;  // Inside::Outer within another transaction: nothing to end
};

// The number of rows a query returns, counted by SQLite (count(*) over the query), so no row
// is stepped through here; the counting statement is the connection's cached one.
std::int64_t CountRows(Database& db, std::string_view sql);

// An SQL identifier in double quotes, with every double quote inside doubled.
std::string QuoteIdentifier(std::string_view name);
