// The raw database key: derived once per file, salt and passphrase, it opens what SQLCipher's
// own derivation of the passphrase opens, both ways; a wrong passphrase still fails; a file
// recreated under the same path gets a key of its own; files without a salt, and keys that do
// not fit, fall back to the passphrase and leave nothing cached.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/Database.h"
#include "platform/DatabaseKey.h"
#include "support/TempDataDir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPassphrase = "271543";

// A connection that SQLCipher keys with the passphrase itself, bypassing the raw key.
struct PassphraseConnection {
    explicit PassphraseConnection(const std::string& path,
                                  std::string_view passphrase = kPassphrase) {
        EXPECT_EQ(
            sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
            SQLITE_OK);
        EXPECT_EQ(sqlite3_key(db, passphrase.data(), static_cast<int>(passphrase.size())),
                  SQLITE_OK);
    }
    ~PassphraseConnection() { sqlite3_close_v2(db); }
    PassphraseConnection(const PassphraseConnection&) = delete;
    PassphraseConnection& operator=(const PassphraseConnection&) = delete;

    int Exec(const std::string& sql) {
        return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    std::int64_t Count(const std::string& table) {
        sqlite3_stmt* statement = nullptr;
        const std::string sql = "SELECT count(*) FROM " + table;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            return -1;
        const std::int64_t count =
            sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        sqlite3_finalize(statement);
        return count;
    }

    sqlite3* db = nullptr;
};

// A database encrypted by SQLCipher from the passphrase, holding rows rows.
void CreateWithPassphrase(const std::string& path, int rows) {
    PassphraseConnection connection(path);
    ASSERT_EQ(connection.Exec("CREATE TABLE t(n int)"), SQLITE_OK);
    for (int n = 0; n < rows; ++n)
        ASSERT_EQ(connection.Exec("INSERT INTO t VALUES(" + std::to_string(n) + ")"), SQLITE_OK);
}

class DatabaseKeyTest : public testing::Test {
  protected:
    void SetUp() override { ForgetAllRawDatabaseKeys(); }
    void TearDown() override { ForgetAllRawDatabaseKeys(); }

    std::uint64_t DerivedSinceStart() const { return RawDatabaseKeyDerivations() - m_start; }

    TempDataDir m_dir{false};
    const std::string m_path = m_dir.file("keyed.db");
    const std::uint64_t m_start = RawDatabaseKeyDerivations();
};

TEST_F(DatabaseKeyTest, LaterConnectionsUseTheKeyDerivedOnceAndSeeWhatThePassphraseSees) {
    CreateWithPassphrase(m_path, 3);
    for (int connection = 0; connection < 3; ++connection) {
        auto db = Database::Open(m_path, std::string(kPassphrase));
        EXPECT_EQ(CountRows(*db, "SELECT * FROM t"), 3 + connection);
        // Pages written under the raw key are read by the passphrase's own key.
        db->Exec("INSERT INTO t VALUES(100)");
    }
    EXPECT_EQ(DerivedSinceStart(), 1u);
    PassphraseConnection check(m_path);
    EXPECT_EQ(check.Count("t"), 6);
}

TEST_F(DatabaseKeyTest, AWrongPassphraseFailsEveryTimeAndLeavesTheRightKeyAlone) {
    CreateWithPassphrase(m_path, 1);
    Database::Open(m_path, std::string(kPassphrase));
    const std::uint64_t derived = DerivedSinceStart();
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_THROW(Database::Open(m_path, std::string("wrong")), DbError);
    // Not kept: each attempt derived its own.
    EXPECT_EQ(DerivedSinceStart(), derived + 2);
    auto db = Database::Open(m_path, std::string(kPassphrase));
    EXPECT_EQ(CountRows(*db, "SELECT * FROM t"), 1);
    EXPECT_EQ(DerivedSinceStart(), derived + 2);
}

TEST_F(DatabaseKeyTest, AFileRecreatedUnderTheSamePathIsNotOpenedWithTheOldKey) {
    CreateWithPassphrase(m_path, 1);
    Database::Open(m_path, std::string(kPassphrase));
    ASSERT_TRUE(fs::remove(m_path));
    CreateWithPassphrase(m_path, 2);
    auto db = Database::Open(m_path, std::string(kPassphrase));
    EXPECT_EQ(CountRows(*db, "SELECT * FROM t"), 2);
    // The new salt got a key of its own (the old key would have failed and fallen back to the
    // passphrase without a derivation here).
    EXPECT_EQ(DerivedSinceStart(), 2u);
}

// Files without a salt at their start: nothing to derive with, and the passphrase decides as
// before.
TEST_F(DatabaseKeyTest, AFileWithoutASaltIsKeyedWithThePassphrase) {
    {
        // Missing: created and encrypted by the passphrase.
        auto created = Database::Open(m_path, std::string(kPassphrase));
        created->Exec("CREATE TABLE t(n int)");
    }
    EXPECT_EQ(DerivedSinceStart(), 0u);
    PassphraseConnection check(m_path);
    EXPECT_EQ(check.Count("t"), 0);

    // A plain SQLite file does not open with a key.
    const std::string plain = m_dir.file("plain.db");
    Database::Open(plain, std::nullopt)->Exec("CREATE TABLE t(n int)");
    EXPECT_THROW(Database::Open(plain, std::string(kPassphrase)), DbError);
    // Shorter than a salt.
    const std::string stub = m_dir.file("stub.db");
    std::ofstream(stub) << "tiny";
    EXPECT_THROW(Database::Open(stub, std::string(kPassphrase)), DbError);
    EXPECT_EQ(DerivedSinceStart(), 0u);
}

// A file whose key SQLCipher derives with other settings than the raw key's: the raw key does
// not fit, the passphrase opens it, and no key is kept for it.
TEST_F(DatabaseKeyTest, AKeyThatDoesNotFitFallsBackToThePassphraseAndIsNotKept) {
    {
        PassphraseConnection settings(m_dir.file("settings.db"));
        ASSERT_EQ(settings.Exec("PRAGMA cipher_default_kdf_iter = 4000"), SQLITE_OK);
    }
    CreateWithPassphrase(m_path, 2);
    for (int connection = 0; connection < 2; ++connection) {
        auto db = Database::Open(m_path, std::string(kPassphrase));
        EXPECT_EQ(CountRows(*db, "SELECT * FROM t"), 2);
    }
    EXPECT_EQ(DerivedSinceStart(), 2u);
    PassphraseConnection settings(m_dir.file("settings.db"));
    ASSERT_EQ(settings.Exec("PRAGMA cipher_default_kdf_iter = 64000"), SQLITE_OK);
}

}  // namespace

namespace {

// The derivation matches SQLCipher's for passphrases of every length that matters to HMAC:
// shorter than a SHA-1 block, exactly one, and longer (hashed first).
TEST_F(DatabaseKeyTest, TheRawKeyIsSqlCiphersKeyForPassphrasesOfEveryLength) {
    for (const std::size_t length : {1, 6, 63, 64, 65, 150}) {
        std::string passphrase(length, 'p');
        passphrase.back() = static_cast<char>('a' + length % 26);
        const std::string path = m_dir.file("length" + std::to_string(length) + ".db");
        {
            PassphraseConnection create(path, passphrase);
            ASSERT_EQ(create.Exec("CREATE TABLE t(n int); INSERT INTO t VALUES(1)"), SQLITE_OK);
        }
        SecretText literal;
        ASSERT_TRUE(RawDatabaseKey(path, passphrase, literal));
        PassphraseConnection raw(path, literal.text());
        EXPECT_EQ(raw.Count("t"), 1) << "passphrase of " << length << " bytes";
    }
}

// A file written under a new key (as a compaction writes its copy) opens with the passphrase,
// and once its key is kept, its connections derive nothing.
TEST_F(DatabaseKeyTest, AFileWrittenUnderANewKeyOpensWithThePassphraseAndItsKeptKey) {
    SecretText literal;
    ASSERT_TRUE(NewRawDatabaseKey(kPassphrase, literal));
    {
        sqlite3* plain = nullptr;
        ASSERT_EQ(sqlite3_open(":memory:", &plain), SQLITE_OK);
        const std::string attach =
            "ATTACH DATABASE '" + m_path + "' AS copy KEY \"" + literal.text() + "\"";
        EXPECT_EQ(sqlite3_exec(plain, attach.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(plain, "CREATE TABLE copy.t(n int); INSERT INTO copy.t VALUES(7)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(plain);
    }
    PassphraseConnection check(m_path);
    EXPECT_EQ(check.Count("t"), 1);
    const std::uint64_t derived = DerivedSinceStart();
    KeepRawDatabaseKey(m_path, kPassphrase, literal);
    auto db = Database::Open(m_path, std::string(kPassphrase));
    EXPECT_EQ(CountRows(*db, "SELECT * FROM t"), 1);
    EXPECT_EQ(DerivedSinceStart(), derived);
    // Two new keys never share a salt.
    SecretText other;
    ASSERT_TRUE(NewRawDatabaseKey(kPassphrase, other));
    EXPECT_NE(other.text(), literal.text());
}

}  // namespace
