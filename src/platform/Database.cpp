#include "platform/Database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/DatabaseKey.h"

namespace {

// Write-ahead logging lets one writer in at a time; the others wait for it. Writes are short
// (a row, a status), so a wait this long only ends in failure when the database is stuck.
constexpr int kBusyTimeoutMs = 60000;
// Statements kept per connection: the hot ones of a run are a handful per project table.
constexpr std::size_t kMaxCachedStatements = 64;
// Each connection's page cache: 256 KiB. A run holds one connection per engine thread, and
// SQLite's default (2000 KiB each) lets them grow with the tables to many megabytes that
// the operating system's file cache holds anyway.
constexpr std::string_view kPageCachePragma = "PRAGMA cache_size=-256";
constexpr mode_t kOwnerReadWrite = 0600;
constexpr mode_t kGroupAndOthers = 0077;

// Settings that SQLite takes only before it initializes (the first open), made once, right
// before it:
// - SQLite gives each connection's page cache a block of 20 pages at its first read, before
//   the connection's cache size is set, and keeps it until the connection closes: with a
//   connection per engine thread those blocks add up to megabytes. Without them every page is
//   allocated as it is read, up to the cache size.
// - Memory statistics would take one mutex of the process around every allocation and release
//   of every connection; nothing here reads them.
void ConfigureSqlite() {
    static std::once_flag configured;
    std::call_once(configured, [] {
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    });
}

// The files SQLite keeps beside a database.
constexpr std::array<const char*, 3> kCompanionSuffixes = {"-wal", "-shm", "-journal"};

// Counts a user of a connection for as long as it lives.
class UseOf {
  public:
    explicit UseOf(std::atomic<int>& users) : m_users(users) { ++m_users; }
    ~UseOf() { --m_users; }
    UseOf(const UseOf&) = delete;
    UseOf& operator=(const UseOf&) = delete;

  private:
    std::atomic<int>& m_users;
};

}  // namespace

void CreateOwnerOnlyFile(const std::string& path) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerReadWrite);
    if (fd < 0) {
        RestrictToOwner(path);
        return;
    }
    // The umask may have taken more away than wanted (or less): set the mode exactly.
    ::fchmod(fd, kOwnerReadWrite);
    ::close(fd);
}

void RestrictToOwner(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return;
    if ((status.st_mode & kGroupAndOthers) != 0)
        ::chmod(path.c_str(), status.st_mode & 0700);
}

std::unique_ptr<Database> Database::Open(const std::string& path,
                                         const std::optional<std::string>& key) {
    CreateOwnerOnlyFile(path);
    for (const char* suffix : kCompanionSuffixes)
        RestrictToOwner(path + suffix);
    if (!key)
        return OpenKeyed(path, std::nullopt);
    // The key derived once for this file, when it has a salt: SQLCipher would derive it again
    // from the passphrase. A key that does not read the file is dropped, and the passphrase
    // gets the last word, as if no key had been derived.
    SecretText rawKey;
    if (!key->empty() && RawDatabaseKey(path, *key, rawKey)) {
        try {
            return OpenKeyed(path, rawKey.text());
        } catch (const DbError&) {
            ForgetRawDatabaseKey(path, *key);
        }
    }
    return OpenKeyed(path, *key);
}

std::unique_ptr<Database> Database::OpenKeyed(const std::string& path,
                                              std::optional<std::string_view> key) {
    ConfigureSqlite();
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    std::unique_ptr<Database> db(new Database(raw, path));
    if (rc != SQLITE_OK)
        db->Fail(rc, "open");
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    sqlite3_extended_result_codes(raw, 1);
    if (key) {
        const int keyRc = sqlite3_key(raw, key->data(), static_cast<int>(key->size()));
        if (keyRc != SQLITE_OK)
            db->Fail(keyRc, "key");
    }
    db->Exec(kPageCachePragma);
    // The first read tells whether the key fits the file.
    db->Exec("SELECT count(*) FROM sqlite_master");
    return db;
}

Database::~Database() {
    FinalizeCached();
    if (m_sqlite != nullptr)
        sqlite3_close_v2(m_sqlite);
}

void Database::FinalizeCached() {
    for (auto& [sql, slot] : m_cache)
        sqlite3_finalize(slot.statement);
    m_cache.clear();
}

void Database::TrimCache() {
    if (m_cache.size() < kMaxCachedStatements)
        return;
    for (auto slot = m_cache.begin(); slot != m_cache.end();) {
        if (slot->second.lent) {
            ++slot;
            continue;
        }
        sqlite3_finalize(slot->second.statement);
        slot = m_cache.erase(slot);
    }
}

Statement Database::Cached(std::string_view sql) {
    std::string text(sql);
    const auto found = m_cache.find(text);
    if (found != m_cache.end()) {
        if (found->second.lent)
            return Statement(*this, sql);
        found->second.lent = true;
        return Statement(*this, found->second.statement, &found->second.lent);
    }
    TrimCache();
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v2(m_sqlite, text.data(), static_cast<int>(text.size()),
                                      &statement, nullptr);
    if (rc != SQLITE_OK)
        Fail(rc, "prepare");
    ++m_cachedPrepares;
    const auto slot = m_cache.emplace(std::move(text), CachedSlot{statement, true}).first;
    return Statement(*this, statement, &slot->second.lent);
}

bool Database::InUse() const {
    return m_users.load() > 0 || (m_sqlite != nullptr && sqlite3_get_autocommit(m_sqlite) == 0);
}

void Database::Fail(int code, std::string_view context) const {
    FailWith(code, context, m_sqlite != nullptr ? sqlite3_errmsg(m_sqlite) : sqlite3_errstr(code));
}

void Database::FailWith(int code, std::string_view context, const std::string& reason) {
    std::string message(context);
    message += ": ";
    message += reason;
    throw DbError(code, message, reason);
}

void Database::Exec(std::string_view sql) {
    const UseOf use(m_users);
    const std::string text(sql);
    char* error = nullptr;
    const int rc = sqlite3_exec(m_sqlite, text.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error != nullptr ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw DbError(rc, message);
    }
}

void Database::ExecPrepared(std::string_view sql) {
    const Statement statement = Cached(sql);
    // Stepped here and not by Step, which would wait for the writers' turn that the
    // transaction beginning here holds already.
    const int rc = sqlite3_step(statement.handle());
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw DbError(rc, sqlite3_errmsg(m_sqlite));
}

void Database::UseWriteAheadLog() {
    // NORMAL first: a file that is not in write-ahead logging yet is switched by a commit of
    // its own, which then syncs less.
    Exec("PRAGMA synchronous=NORMAL");
    // Connections that switch one file at the same moment (the first ones to open a compacted
    // file) both hold its shared lock, so SQLite answers "busy" at once instead of waiting:
    // the switch is tried again until the other one has made it.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
        try {
            Exec("PRAGMA journal_mode=WAL");
            return;
        } catch (const DbError& error) {
            if ((error.code() & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() > deadline)
                throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void Database::Checkpoint() {
    Exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

void Database::CallWhenLogGrows(int pages, std::function<void()> grown) {
    m_logGrownPages = pages;
    m_logGrown = std::move(grown);
    // Replaces SQLite's own hook, the one that checkpoints every 1000 pages in the commit.
    sqlite3_wal_hook(
        m_sqlite,
        [](void* self, sqlite3*, const char*, int pagesInLog) {
            auto& db = *static_cast<Database*>(self);
            // Once more for every further `pages` of log: the log starts again at its
            // beginning only when a commit finds it all checkpointed and no reader in it.
            const bool restarted = pagesInLog < db.m_logPagesAsked;
            if (pagesInLog >= db.m_logGrownPages &&
                (restarted || pagesInLog >= db.m_logPagesAsked + db.m_logGrownPages)) {
                db.m_logPagesAsked = pagesInLog;
                try {
                    db.m_logGrown();
                } catch (...) {
                    // Nothing may leave through SQLite.
                }
            } else if (restarted) {
                db.m_logPagesAsked = 0;
            }
            return SQLITE_OK;
        },
        this);
}

void Database::CheckpointPassive() {
    const int rc =
        sqlite3_wal_checkpoint_v2(m_sqlite, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // Busy: another checkpoint runs; the next request copies what this one would have.
    if (rc != SQLITE_OK && rc != SQLITE_BUSY)
        throw DbError(rc, sqlite3_errmsg(m_sqlite));
}

Statement::Statement(Database& db, std::string_view sql) : m_db(&db) {
    const int rc =
        sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK)
        db.Fail(rc, "prepare");
    ++db.m_users;
}

Statement::Statement(Database& db, sqlite3_stmt* statement, bool* lent)
    : m_db(&db), m_stmt(statement), m_lent(lent) {
    ++db.m_users;
}

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt), m_lent(other.m_lent) {
    other.m_stmt = nullptr;
    other.m_lent = nullptr;
}

Statement::~Statement() {
    if (m_stmt == nullptr)
        return;
    if (m_lent != nullptr) {
        // Back to the cache, ready for the next handle: no open read, no old values.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        *m_lent = false;
    } else {
        sqlite3_finalize(m_stmt);
    }
    --m_db->m_users;
}

Statement& Statement::Bind(int index, std::int64_t value) {
    const int rc = sqlite3_bind_int64(m_stmt, index, value);
    if (rc != SQLITE_OK)
        m_db->Fail(rc, "bind");
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    const int rc = sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()),
                                     SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        m_db->Fail(rc, "bind");
    return *this;
}

bool Statement::Step() {
    std::unique_lock<std::mutex> turn;
    std::mutex* writerLock = m_db->writerLock();
    if (writerLock != nullptr && sqlite3_stmt_readonly(m_stmt) == 0 &&
        sqlite3_get_autocommit(m_db->handle()) != 0)
        turn = std::unique_lock(*writerLock);
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE)
        return rc == SQLITE_ROW;
    m_db->Fail(rc, "step");
}

void Statement::Run() {
    while (Step()) {
    }
}

void Statement::Reset() {
    sqlite3_reset(m_stmt);
}

int Statement::ColumnCount() const {
    return sqlite3_column_count(m_stmt);
}

std::int64_t Statement::ColumnInt(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

std::string Statement::ColumnText(int column) const {
    const auto* text = sqlite3_column_text(m_stmt, column);
    if (text == nullptr)
        return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<size_t>(sqlite3_column_bytes(m_stmt, column)));
}

bool Statement::ColumnIsNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

Transaction::Transaction(Database& db, Inside inside) : m_db(db) {
    if (sqlite3_get_autocommit(db.handle()) == 0) {
        // Inside another transaction of this connection, which holds the writers' turn.
        m_nested = true;
        m_partOfOuter = inside == Inside::Outer;
        if (m_partOfOuter)
            return;
        db.ExecPrepared("SAVEPOINT unit");
    } else {
        if (std::mutex* writerLock = db.writerLock())
            m_turn = std::unique_lock(*writerLock);
        db.ExecPrepared("BEGIN IMMEDIATE");
    }
    m_open = true;
    ++db.m_users;
}

Transaction::~Transaction() {
    if (!m_open)
        return;
    // A COMMIT that failed may have ended the transaction already, and a failed statement may
    // have rolled back the outer one; then there is nothing left to roll back.
    if (m_nested) {
        sqlite3_exec(m_db.handle(), "ROLLBACK TO unit", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db.handle(), "RELEASE unit", nullptr, nullptr, nullptr);
    } else {
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    --m_db.m_users;
}

void Transaction::Commit() {
    if (m_partOfOuter)
        return;
    m_db.ExecPrepared(m_nested ? "RELEASE unit" : "COMMIT");
    m_open = false;
    --m_db.m_users;
    if (m_turn.owns_lock())
        m_turn.unlock();
}

std::int64_t CountRows(Database& db, std::string_view sql) {
    std::string count = "SELECT count(*) FROM (";
    count += sql;
    count += ")";
    Statement statement = db.Cached(count);
    return statement.Step() ? statement.ColumnInt(0) : 0;
}

std::string QuoteIdentifier(std::string_view name) {
    std::string quoted;
    quoted.reserve(name.size() + 2);
    quoted += '"';
    for (const char c : name) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}
