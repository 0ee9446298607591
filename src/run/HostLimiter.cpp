/*
 * Hands out places for requests in two ways. While nothing is limited, a place is just a count in
 * the bucket of its host's hash; once a limit holds, Take goes through the host's own entry, whose
 * mutex guards its limit, gap, count and next start. Waiters sleep on that entry until its change
 * counter moves or a time comes, so code that frees a place or alters a limit raises the counter
 * under the mutex and then notifies. Each place points back to its limiter, which must outlive it.
 */
#include "run/HostLimiter.h"

#include <algorithm>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

// Empties the source, so that one place is given back once and not by both objects.
HostLimiter::Place::Place(Place&& other) noexcept
    : m_limiter(std::exchange(other.m_limiter, nullptr)),
      m_host(std::exchange(other.m_host, nullptr)),
      m_bucket(other.m_bucket) {}

HostLimiter::Place& HostLimiter::Place::operator=(Place&& other) noexcept {
    if (this != &other) {
        // The place held so far goes back first, or its count would never drop.
        Release();
        m_limiter = std::exchange(other.m_limiter, nullptr);
        m_host = std::exchange(other.m_host, nullptr);
        m_bucket = other.m_bucket;
    }
    return *this;
}

void HostLimiter::Place::Release() {
    if (HostLimiter* limiter = m_limiter) {
        // Give still reads the host and bucket, so the pointers are cleared after it; a second
        // Release then does nothing.
        limiter->Give(*this);
        m_limiter = nullptr;
        m_host = nullptr;
    }
}

HostLimiter::HostLimiter(HostLimits limits)
    : m_limits(limits), m_limited(limits.connections > 0 || limits.gapMs > 0) {}

std::size_t HostLimiter::BucketOf(std::string_view host) {
    return std::hash<std::string_view>{}(host) % kBuckets;
}

HostLimiter::Host* HostLimiter::Find(std::string_view host) const {
    const std::shared_lock lock(m_hostsMutex);
    const auto found = m_hosts.find(host);
    return found == m_hosts.end() ? nullptr : found->second.get();
}

// Entries are never removed before the limiter goes, so a reference stays good.
HostLimiter::Host& HostLimiter::Entry(std::string_view host) {
    if (Host* known = Find(host))
        return *known;
    const std::lock_guard lock(m_hostsMutex);
    // Looks again under the exclusive lock, since another thread may have added the host after
    // Find let go of the shared one.
    auto found = m_hosts.find(host);
    if (found == m_hosts.end())
        found = m_hosts.emplace(std::string(host), std::make_unique<Host>(m_limits)).first;
    return *found->second;
}

// Under host.mutex.
bool HostLimiter::HasRoom(const Host& host, std::size_t bucket) const {
    // Places from the unlimited time count too, even those of other hosts in the same bucket: with
    // 2 allowed, 1 in use here and 1 in the bucket, there is no room.
    return host.allowed == 0 || host.inUse + m_unlimitedInUse[bucket].load() < host.allowed;
}

HostLimiter::Place HostLimiter::Take(std::string_view host, std::stop_token stop) {
    return Take(host, std::move(stop), std::chrono::milliseconds::max(), {});
}

HostLimiter::Place HostLimiter::Take(std::string_view host, std::stop_token stop,
                                     std::chrono::milliseconds noticeAfter,
                                     const std::function<void()>& onLongWait) {
    const std::size_t bucket = BucketOf(host);
    if (!m_limited.load()) {
        m_unlimitedInUse[bucket].fetch_add(1);
        // The null host tells Give to lower the bucket's count instead of a host's, even if a
        // limit has come to hold by then.
        return Place(this, nullptr, bucket);
    }
    Host& entry = Entry(host);
    std::unique_lock lock(entry.mutex);
    const Clock::time_point start = Clock::now();
    std::optional<Clock::time_point> notice;
    if (onLongWait && noticeAfter != std::chrono::milliseconds::max())
        notice = start + noticeAfter;
    for (;;) {
        if (stop.stop_requested())
            return Place();
        const Clock::time_point now = Clock::now();
        const bool room = HasRoom(entry, bucket);
        if (room && now >= entry.nextStart)
            break;
        if (notice && now >= *notice) {
            notice.reset();
            lock.unlock();
            onLongWait();
            lock.lock();
            // A stop, a free place or a new limit may have come while the lock was off, so
            // everything is tested afresh.
            continue;
        }
        // Woken by a place given back or a limit changed, else at the next start or the
        // notice, whichever comes first.
        const unsigned seen = entry.changes;
        // The counter was read under the same lock as the room test, so a change made after that
        // test ends the wait and none is slept through.
        const auto changed = [&entry, seen] { return entry.changes != seen; };
        std::optional<Clock::time_point> until;
        // Without room the next start is no use as a wake-up time: only a change can make room.
        if (room)
            until = entry.nextStart;
        if (notice)
            until = until ? std::min(*until, *notice) : *notice;
        if (until)
            entry.changed.wait_until(lock, stop, *until, changed);
        else
            entry.changed.wait(lock, stop, changed);
    }
    ++entry.inUse;
    // The gap runs from start to start, however long the transfer takes: with 500 ms, a start at
    // 1000 allows the next at 1500.
    entry.nextStart = Clock::now() + entry.gap;
    return Place(this, &entry, bucket);
}

void HostLimiter::Give(Place& place) {
    if (Host* entry = place.m_host) {
        {
            const std::lock_guard lock(entry->mutex);
            entry->inUse = std::max(0, entry->inUse - 1);
            ++entry->changes;
        }
        entry->changed.notify_all();
        return;
    }
    m_unlimitedInUse[place.m_bucket].fetch_sub(1);
    // A host limited since this place was taken may have a request waiting for it: the hosts
    // of the place's bucket look again.
    if (!m_limited.load())
        return;
    const std::shared_lock hostsLock(m_hostsMutex);
    for (const auto& [name, entry] : m_hosts) {
        if (BucketOf(name) != place.m_bucket)
            continue;
        {
            const std::lock_guard lock(entry->mutex);  // a waiter sees the count before it sleeps
            ++entry->changes;
        }
        entry->changed.notify_all();
    }
}

void HostLimiter::SlowDown(std::string_view host) {
    m_limited.store(true);
    Host& entry = Entry(host);
    {
        const std::lock_guard lock(entry.mutex);
        const int now = entry.allowed > 0 ? entry.allowed
                                          : entry.inUse + m_unlimitedInUse[BucketOf(host)].load();
        // A host without a limit and with 5 transfers in flight gets 2; a limit of 1 stays 1,
        // because 0 would mean no limit.
        entry.allowed = std::max(1, now / 2);
        ++entry.changes;
    }
    entry.changed.notify_all();
}

void HostLimiter::RaiseGap(std::string_view host, int ms) {
    if (ms <= 0)
        return;
    m_limited.store(true);
    Host& entry = Entry(host);
    {
        const std::lock_guard lock(entry.mutex);
        // Measured against the project's gap, not an earlier raise: with a project gap of 200,
        // asking for 1000 and then 300 leaves 300. A next start already set stays as it is.
        entry.gap = std::chrono::milliseconds(std::max(m_limits.gapMs, ms));
        ++entry.changes;
    }
    entry.changed.notify_all();
}

std::optional<int> HostLimiter::Allowed(std::string_view host) const {
    Host* entry = Find(host);
    // A host gets its entry only when first needed under a limit; until then the project's limit
    // answers for it.
    if (entry == nullptr)
        return m_limits.connections > 0 ? std::optional<int>(m_limits.connections) : std::nullopt;
    const std::lock_guard lock(entry->mutex);
    if (entry->allowed == 0)
        return std::nullopt;
    return entry->allowed;
}
