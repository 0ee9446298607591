// SHA1_Transform compresses one block on a saved state: the derivation below keeps the states
// after the HMAC pads. OpenSSL 3 marks the SHA-1 calls deprecated but still provides them.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "platform/DatabaseKey.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// SQLCipher 3's key derivation, which encrypted every store file: PBKDF2-HMAC-SHA1 over the
// salt at the start of the file.
constexpr int kKdfIterations = 64000;
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kKeySize = 32;
// A process works on one data directory; only tests go through many in turn.
constexpr std::size_t kMaxCachedKeys = 8;
// The start of an unencrypted file: no salt there.
constexpr std::string_view kPlainHeader{"SQLite format 3\0", kSaltSize};

using Salt = std::array<unsigned char, kSaltSize>;
using Key = std::array<unsigned char, kKeySize>;

struct CachedKey {
    CachedKey(std::string_view filePath, std::string_view filePassphrase, const Salt& fileSalt)
        : path(filePath), passphrase(filePassphrase), salt(fileSalt) {}
    ~CachedKey() {
        OPENSSL_cleanse(passphrase.data(), passphrase.size());
        OPENSSL_cleanse(key.data(), key.size());
    }
    CachedKey(const CachedKey&) = delete;
    CachedKey& operator=(const CachedKey&) = delete;

    bool Fits(std::string_view filePath, std::string_view filePassphrase) const {
        return path == filePath && passphrase == filePassphrase;
    }

    const std::string path;
    std::string passphrase;
    const Salt salt;
    Key key{};
};

// The cache. Its mutex is held through a derivation, so threads that open the same file at
// once wait for the first one's key instead of each deriving it.
std::mutex g_mutex;
std::vector<std::unique_ptr<CachedKey>> g_keys;  // under g_mutex, oldest first
std::atomic<std::uint64_t> g_derivations{0};

bool ReadSalt(const std::string& path, Salt& salt) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::size_t got = 0;
    while (got < salt.size()) {
        const ssize_t n =
            ::pread(fd, salt.data() + got, salt.size() - got, static_cast<off_t>(got));
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got < salt.size())
        return false;
    return !std::equal(
        salt.begin(), salt.end(), kPlainHeader.begin(),
        [](unsigned char byte, char plain) { return byte == static_cast<unsigned char>(plain); });
}

// SHA-1 state words as the digest's bytes.
void WriteDigest(const SHA_CTX& state, unsigned char* digest) {
    const unsigned int words[] = {state.h0, state.h1, state.h2, state.h3, state.h4};
    for (const unsigned int word : words) {
        *digest++ = static_cast<unsigned char>(word >> 24);
        *digest++ = static_cast<unsigned char>(word >> 16);
        *digest++ = static_cast<unsigned char>(word >> 8);
        *digest++ = static_cast<unsigned char>(word);
    }
}

// One block of PBKDF2-HMAC-SHA1 (block numbers from 1) from the states after the inner and
// outer pads: every round is two block compressions, where a general HMAC sets up and tears
// down its contexts each time (five times slower).
void DeriveBlock(const SHA_CTX& inner, const SHA_CTX& outer, const Salt& salt, unsigned char block,
                 unsigned char* out, std::size_t size) {
    constexpr std::size_t kBlock = SHA_CBLOCK;
    constexpr std::size_t kDigest = SHA_DIGEST_LENGTH;
    // A round's message is one digest after a pad: 84 bytes, so one block with its padding.
    std::array<unsigned char, kBlock> message{};
    message[kDigest] = 0x80;
    constexpr unsigned int kMessageBits = (kBlock + kDigest) * 8;
    message[kBlock - 2] = static_cast<unsigned char>(kMessageBits >> 8);
    message[kBlock - 1] = static_cast<unsigned char>(kMessageBits & 0xff);
    std::array<unsigned char, kDigest> round{};
    std::array<unsigned char, kDigest> sum{};
    // The first round hashes the salt and the block number.
    const unsigned char number[] = {0, 0, 0, block};
    SHA_CTX state = inner;
    SHA1_Update(&state, salt.data(), salt.size());
    SHA1_Update(&state, number, sizeof number);
    SHA1_Final(round.data(), &state);
    state = outer;
    SHA1_Update(&state, round.data(), round.size());
    SHA1_Final(round.data(), &state);
    sum = round;
    for (int i = 1; i < kKdfIterations; ++i) {
        std::copy(round.begin(), round.end(), message.begin());
        state = inner;
        SHA1_Transform(&state, message.data());
        WriteDigest(state, message.data());
        state = outer;
        SHA1_Transform(&state, message.data());
        WriteDigest(state, round.data());
        for (std::size_t b = 0; b < kDigest; ++b)
            sum[b] ^= round[b];
    }
    std::copy_n(sum.begin(), std::min(kDigest, size), out);
    OPENSSL_cleanse(&state, sizeof state);
    OPENSSL_cleanse(message.data(), message.size());
    OPENSSL_cleanse(round.data(), round.size());
    OPENSSL_cleanse(sum.data(), sum.size());
}

// PBKDF2-HMAC-SHA1 into the key. Its two blocks do not depend on each other: the second is
// derived on a thread of its own while this one derives the first, which halves the wait for
// a new file's key (the rounds take some 50 ms of CPU each on a server core without SHA
// instructions). Where no thread can be had, this thread derives both.
void Derive(std::string_view passphrase, const Salt& salt, Key& key) {
    ++g_derivations;
    constexpr std::size_t kBlock = SHA_CBLOCK;
    constexpr std::size_t kDigest = SHA_DIGEST_LENGTH;
    static_assert(kKeySize > kDigest && kKeySize <= 2 * kDigest, "the key is two blocks");
    std::array<unsigned char, kBlock> pad{};
    if (passphrase.size() > kBlock)
        SHA1(reinterpret_cast<const unsigned char*>(passphrase.data()), passphrase.size(),
             pad.data());
    else
        std::copy(passphrase.begin(), passphrase.end(), pad.begin());
    SHA_CTX inner;
    SHA_CTX outer;
    SHA1_Init(&inner);
    SHA1_Init(&outer);
    for (unsigned char& byte : pad)
        byte ^= 0x36;
    SHA1_Update(&inner, pad.data(), pad.size());
    for (unsigned char& byte : pad)
        byte ^= 0x36 ^ 0x5c;
    SHA1_Update(&outer, pad.data(), pad.size());
    OPENSSL_cleanse(pad.data(), pad.size());

    const auto second = [&] {
        DeriveBlock(inner, outer, salt, 2, key.data() + kDigest, kKeySize - kDigest);
    };
    std::thread helper;
    try {
        helper = std::thread(second);
    } catch (const std::system_error&) {
        second();
    }
    DeriveBlock(inner, outer, salt, 1, key.data(), kDigest);
    if (helper.joinable())
        helper.join();
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
}

// "x'<hex>'": the form in which SQLCipher takes a key as it is, with the salt after it for a
// file that is still to be written.
void WriteLiteral(const Key& key, SecretText& literal, const Salt* salt = nullptr) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::array<char, 2 * (kKeySize + kSaltSize) + 3> text{};
    std::size_t at = 0;
    const auto writeHex = [&](const unsigned char byte) {
        text[at++] = kDigits[byte >> 4];
        text[at++] = kDigits[byte & 0x0f];
    };
    text[at++] = 'x';
    text[at++] = '\'';
    std::for_each(key.begin(), key.end(), writeHex);
    if (salt != nullptr)
        std::for_each(salt->begin(), salt->end(), writeHex);
    text[at++] = '\'';
    literal.Assign(std::string_view(text.data(), at));
    OPENSSL_cleanse(text.data(), text.size());
}

// The key and salt of a literal that WriteLiteral wrote with a salt.
bool ReadLiteral(std::string_view literal, Key& key, Salt& salt) {
    if (literal.size() != 2 * (kKeySize + kSaltSize) + 3 || !literal.starts_with("x'"))
        return false;
    const auto nibble = [](char digit) { return digit <= '9' ? digit - '0' : digit - 'a' + 10; };
    const auto readHex = [&](std::size_t at) {
        return static_cast<unsigned char>(nibble(literal[at]) << 4 | nibble(literal[at + 1]));
    };
    for (std::size_t i = 0; i < kKeySize; ++i)
        key[i] = readHex(2 + 2 * i);
    for (std::size_t i = 0; i < kSaltSize; ++i)
        salt[i] = readHex(2 + 2 * (kKeySize + i));
    return true;
}

// Under g_mutex: keeps key for path, in place of what was kept for it before.
void KeepLocked(std::unique_ptr<CachedKey> kept) {
    std::erase_if(g_keys,
                  [&](const auto& cached) { return cached->Fits(kept->path, kept->passphrase); });
    if (g_keys.size() >= kMaxCachedKeys)
        g_keys.erase(g_keys.begin());
    g_keys.push_back(std::move(kept));
}

}  // namespace

SecretText::~SecretText() {
    Wipe();
}

void SecretText::Assign(std::string_view text) {
    Wipe();
    // Room first, so the text is never copied to a larger buffer and left behind in the old.
    m_text.reserve(text.size());
    m_text.append(text);
}

void SecretText::Wipe() {
    OPENSSL_cleanse(m_text.data(), m_text.size());
    m_text.clear();
}

bool RawDatabaseKey(const std::string& path, std::string_view passphrase, SecretText& literal) {
    literal.Wipe();
    Salt salt{};
    if (!ReadSalt(path, salt))
        return false;
    const std::lock_guard lock(g_mutex);
    const auto found = std::find_if(g_keys.begin(), g_keys.end(), [&](const auto& cached) {
        return cached->Fits(path, passphrase);
    });
    if (found != g_keys.end() && (*found)->salt == salt) {
        WriteLiteral((*found)->key, literal);
        return true;
    }
    // A file of that path with another salt is another database now: its old key goes.
    auto derived = std::make_unique<CachedKey>(path, passphrase, salt);
    Derive(passphrase, salt, derived->key);
    WriteLiteral(derived->key, literal);
    KeepLocked(std::move(derived));
    return true;
}

bool NewRawDatabaseKey(std::string_view passphrase, SecretText& literal) {
    literal.Wipe();
    Salt salt{};
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
        return false;
    Key key{};
    Derive(passphrase, salt, key);
    WriteLiteral(key, literal, &salt);
    OPENSSL_cleanse(key.data(), key.size());
    return true;
}

void KeepRawDatabaseKey(const std::string& path, std::string_view passphrase,
                        const SecretText& literal) {
    Key key{};
    Salt salt{};
    if (!ReadLiteral(literal.text(), key, salt))
        return;
    auto kept = std::make_unique<CachedKey>(path, passphrase, salt);
    kept->key = key;
    OPENSSL_cleanse(key.data(), key.size());
    const std::lock_guard lock(g_mutex);
    KeepLocked(std::move(kept));
}

void ForgetRawDatabaseKey(const std::string& path, std::string_view passphrase) {
    const std::lock_guard lock(g_mutex);
    std::erase_if(g_keys, [&](const auto& cached) { return cached->Fits(path, passphrase); });
}

void ForgetAllRawDatabaseKeys() {
    const std::lock_guard lock(g_mutex);
    g_keys.clear();
}

std::uint64_t RawDatabaseKeyDerivations() {
    return g_derivations.load();
}
