#include "platform/Database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

namespace {

constexpr int kBusyTimeoutMs = 10000;
constexpr mode_t kOwnerReadWrite = 0600;
constexpr mode_t kGroupAndOthers = 0077;

// The files SQLite keeps beside a database.
constexpr std::array<const char*, 3> kCompanionSuffixes = {"-wal", "-shm", "-journal"};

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
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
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
    // The first read tells whether the key fits the file.
    db->Exec("SELECT count(*) FROM sqlite_master");
    return db;
}

Database::~Database() {
    if (m_sqlite != nullptr)
        sqlite3_close_v2(m_sqlite);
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
    const std::string text(sql);
    char* error = nullptr;
    const int rc = sqlite3_exec(m_sqlite, text.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error != nullptr ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw DbError(rc, message);
    }
}

void Database::UseWriteAheadLog() {
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
}

void Database::Checkpoint() {
    Exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

Statement::Statement(Database& db, std::string_view sql) : m_db(db) {
    sqlite3_mutex* lock = sqlite3_db_mutex(db.handle());
    sqlite3_mutex_enter(lock);
    const int rc =
        sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_mutex_leave(lock);
        return;
    }
    const std::string reason = sqlite3_errmsg(db.handle());
    sqlite3_mutex_leave(lock);
    Database::FailWith(rc, "prepare", reason);
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

Statement& Statement::Bind(int index, std::int64_t value) {
    const int rc = sqlite3_bind_int64(m_stmt, index, value);
    if (rc != SQLITE_OK)
        m_db.Fail(rc, "bind");
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    const int rc = sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()),
                                     SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        m_db.Fail(rc, "bind");
    return *this;
}

bool Statement::Step() {
    // The connection is shared by several threads: its error text is read under its own
    // lock, before another thread's call can replace it.
    sqlite3_mutex* lock = sqlite3_db_mutex(m_db.handle());
    sqlite3_mutex_enter(lock);
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
        sqlite3_mutex_leave(lock);
        return rc == SQLITE_ROW;
    }
    const std::string reason = sqlite3_errmsg(m_db.handle());
    sqlite3_mutex_leave(lock);
    Database::FailWith(rc, "step", reason);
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

std::int64_t CountRows(Database& db, std::string_view sql) {
    Statement statement(db, sql);
    std::int64_t rows = 0;
    while (statement.Step())
        ++rows;
    return rows;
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
