#include "platform/CurlGlobal.h"

#include <array>
#include <mutex>
#include <vector>

namespace {

constexpr std::size_t kMaxIdleMultis = 32;

struct CurlGlobals {
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
    CURLSH* share = nullptr;
    std::mutex poolMutex;
    std::vector<CURLM*> idle;

    CurlGlobals() {
        curl_global_init(CURL_GLOBAL_ALL);
        share = curl_share_init();
        curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Lock);
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Unlock);
        curl_share_setopt(share, CURLSHOPT_USERDATA, this);
        // Connections are not shared here: libcurl does not support one connection cache
        // used by concurrent threads. They travel with the pooled multi handles instead.
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
        static_cast<CurlGlobals*>(self)->locks[data].lock();
    }
    static void Unlock(CURL*, curl_lock_data data, void* self) {
        static_cast<CurlGlobals*>(self)->locks[data].unlock();
    }
};

// Never destroyed: requests kept in other objects with static storage may still be closed
// during exit, after a destroyed share would have been gone. The process end frees it all.
CurlGlobals& Globals() {
    static CurlGlobals* const globals = new CurlGlobals();
    return *globals;
}

}  // namespace

CURLSH* CurlShare() {
    return Globals().share;
}

PooledMulti::PooledMulti() : m_multi(nullptr) {
    CurlGlobals& globals = Globals();
    {
        std::lock_guard lock(globals.poolMutex);
        if (!globals.idle.empty()) {
            m_multi = globals.idle.back();
            globals.idle.pop_back();
        }
    }
    if (m_multi == nullptr) {
        m_multi = curl_multi_init();
    }
}

PooledMulti::~PooledMulti() {
    CurlGlobals& globals = Globals();
    {
        std::lock_guard lock(globals.poolMutex);
        if (globals.idle.size() < kMaxIdleMultis) {
            globals.idle.push_back(m_multi);
            return;
        }
    }
    curl_multi_cleanup(m_multi);
}
