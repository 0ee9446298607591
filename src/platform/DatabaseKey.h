// The raw SQLCipher key of a database file, derived from its passphrase once per process.
//
// SQLCipher turns a passphrase into the file's 256-bit key with PBKDF2-HMAC-SHA1 over the salt
// in the file's first 16 bytes (64 000 rounds: a tenth of a second of CPU), on every connection
// that it keys. The same derivation done here once gives a key that every further connection
// of that file hands to SQLCipher as a blob literal (x'<64 hex digits>'), which it takes as the
// key itself. The keys live in a small process-wide cache, by the file's path, salt and
// passphrase, and are wiped from memory when they leave it. Nothing here logs or writes a key
// or a passphrase.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Text that holds a secret (a key literal): wiped from memory at its end.
class SecretText {
  public:
    SecretText() = default;
    ~SecretText();
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    void Assign(std::string_view text);
    void Wipe();
    bool empty() const { return m_text.empty(); }
    const std::string& text() const { return m_text; }

  private:
    std::string m_text;
};

// Puts into literal the raw key of passphrase for the database file at path, as
// "x'<64 hex digits>'", from the cache or derived now (and kept). False, leaving literal empty,
// when the file has no salt to derive it with: it is shorter than 16 bytes (a new database whose
// first page is still only in its write-ahead log), starts with a plain SQLite header, or cannot
// be read. Callers that wait for the same key at once wait for one derivation.
bool RawDatabaseKey(const std::string& path, std::string_view passphrase, SecretText& literal);

// Puts into literal a key for a database file about to be written: the key of passphrase over a
// fresh random salt, as "x'<64 hex digits of the key><32 of the salt>'". SQLCipher writes a new
// file keyed with it under that salt, without a derivation of its own, and the passphrase
// opens the file as any other. False, leaving literal empty, when no random salt could be had.
bool NewRawDatabaseKey(std::string_view passphrase, SecretText& literal);

// Keeps the key of a literal from NewRawDatabaseKey in the cache, for the file that now is at
// path and was written with it, so that its connections need no derivation either.
void KeepRawDatabaseKey(const std::string& path, std::string_view passphrase,
                        const SecretText& literal);

// Drops the cached key of path and passphrase: called when a connection keyed with it could not
// read the file (another key derivation setting, a wrong passphrase), so the next connection
// derives again.
void ForgetRawDatabaseKey(const std::string& path, std::string_view passphrase);

// Drops every cached key.
void ForgetAllRawDatabaseKeys();

// The number of key derivations done here since the process began.
std::uint64_t RawDatabaseKeyDerivations();
