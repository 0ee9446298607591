#include "platform/DatabaseKey.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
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

bool Derive(std::string_view passphrase, const Salt& salt, Key& key) {
    ++g_derivations;
    return PKCS5_PBKDF2_HMAC_SHA1(passphrase.data(), static_cast<int>(passphrase.size()),
                                  salt.data(), static_cast<int>(salt.size()), kKdfIterations,
                                  static_cast<int>(key.size()), key.data()) == 1;
}

// "x'<hex>'": the form in which SQLCipher takes a key as it is.
void WriteLiteral(const Key& key, SecretText& literal) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::array<char, 2 * kKeySize + 3> text{};
    std::size_t at = 0;
    text[at++] = 'x';
    text[at++] = '\'';
    for (const unsigned char byte : key) {
        text[at++] = kDigits[byte >> 4];
        text[at++] = kDigits[byte & 0x0f];
    }
    text[at++] = '\'';
    literal.Assign(std::string_view(text.data(), at));
    OPENSSL_cleanse(text.data(), text.size());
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
    if (found != g_keys.end())
        g_keys.erase(found);
    auto derived = std::make_unique<CachedKey>(path, passphrase, salt);
    if (!Derive(passphrase, salt, derived->key))
        return false;
    WriteLiteral(derived->key, literal);
    if (g_keys.size() >= kMaxCachedKeys)
        g_keys.erase(g_keys.begin());
    g_keys.push_back(std::move(derived));
    return true;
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
