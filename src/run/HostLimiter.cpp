#include "run/HostLimiter.h"

#include <algorithm>
#include <utility>

HostLimiter::Place::Place(Place&& other) noexcept
    : m_limiter(std::exchange(other.m_limiter, nullptr)), m_host(std::move(other.m_host)) {}

HostLimiter::Place& HostLimiter::Place::operator=(Place&& other) noexcept {
    if (this != &other) {
        Release();
        m_limiter = std::exchange(other.m_limiter, nullptr);
        m_host = std::move(other.m_host);
    }
    return *this;
}

void HostLimiter::Place::Release() {
    if (HostLimiter* limiter = std::exchange(m_limiter, nullptr))
        limiter->Give(m_host);
}

HostLimiter::Place HostLimiter::Take(const std::string& host, std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    Host& entry = m_hosts[host];
    const bool free = m_freed.wait(
        lock, stop, [&entry] { return entry.allowed == 0 || entry.inUse < entry.allowed; });
    if (!free)
        return Place();
    ++entry.inUse;
    return Place(this, host);
}

void HostLimiter::Give(const std::string& host) {
    {
        const std::lock_guard lock(m_mutex);
        Host& entry = m_hosts[host];
        entry.inUse = std::max(0, entry.inUse - 1);
    }
    m_freed.notify_all();
}

void HostLimiter::SlowDown(const std::string& host) {
    const std::lock_guard lock(m_mutex);
    Host& entry = m_hosts[host];
    const int now = entry.allowed > 0 ? entry.allowed : entry.inUse;
    entry.allowed = std::max(1, now / 2);
}

std::optional<int> HostLimiter::Allowed(const std::string& host) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_hosts.find(host);
    if (found == m_hosts.end() || found->second.allowed == 0)
        return std::nullopt;
    return found->second.allowed;
}
