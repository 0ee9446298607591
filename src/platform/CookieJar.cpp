/*
 * Wraps a libcurl share handle so that transfers on several threads can use the same cookies, DNS
 * answers and TLS sessions, each kind of data guarded by its own mutex. Open fills a new jar
 * before anyone else can see it. UsedCookieJar then publishes it through a global pointer, from
 * which CookieJarInUse hands out counted references.
 */
#include "platform/CookieJar.h"

#include <filesystem>
#include <fstream>

#include "platform/CurlGlobal.h"

namespace {

std::mutex g_inUseLock;
std::shared_ptr<CookieJar> g_inUse;  // under g_inUseLock

bool Readable(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && std::ifstream(path).good();
}

}  // namespace

CookieJar::CookieJar() : m_share(nullptr) {
    CurlShare();  // the global initialisation comes first
    m_share = curl_share_init();
    curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &CookieJar::Lock);
    curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &CookieJar::Unlock);
    // The callbacks get this address back as self, so a jar has to stay where it was built.
    curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
}

CookieJar::~CookieJar() {
    // libcurl refuses to free a share that an easy handle still uses, so users hold a shared_ptr
    // until their handle is cleaned up.
    curl_share_cleanup(m_share);
}

void CookieJar::Lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<CookieJar*>(self)->m_locks[data].lock();
}

void CookieJar::Unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<CookieJar*>(self)->m_locks[data].unlock();
}

std::shared_ptr<CookieJar> CookieJar::Open(const std::string& cookiesFile, bool& fileRead) {
    auto jar = std::make_shared<CookieJar>();
    fileRead = cookiesFile.empty() || Readable(cookiesFile);
    if (cookiesFile.empty() || !fileRead)
        return jar;
    // A handle on the share reads the file into the jar now, once; the transfers only turn
    // the cookie engine on.
    CURL* reader = curl_easy_init();
    curl_easy_setopt(reader, CURLOPT_SHARE, jar->share());
    curl_easy_setopt(reader, CURLOPT_COOKIEFILE, cookiesFile.c_str());
    // RELOAD reads the file at once, without a transfer.
    curl_easy_setopt(reader, CURLOPT_COOKIELIST, "RELOAD");
    curl_easy_cleanup(reader);
    return jar;
}

std::shared_ptr<CookieJar> CookieJarInUse() {
    const std::lock_guard lock(g_inUseLock);
    return g_inUse;
}

UsedCookieJar::UsedCookieJar(std::shared_ptr<CookieJar> jar) : m_jar(std::move(jar)) {
    const std::lock_guard lock(g_inUseLock);
    g_inUse = m_jar;
}

UsedCookieJar::~UsedCookieJar() {
    const std::lock_guard lock(g_inUseLock);
    // A later UsedCookieJar may have put its own jar in place; that one stays.
    if (g_inUse == m_jar)
        g_inUse.reset();
}
