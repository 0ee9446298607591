// The places of a run's requests at each host ("host:port", HostKeyOf): at most so many
// transfers in flight at one host, and a least time between the starts of two of them. The
// project may set both for every host; a host whose server asks to slow down keeps half of
// what it had (at least one) for the rest of the run; a host may ask for a longer gap of its
// own (RaiseGap). Crawlers, size checks and downloads take a place before they send a request
// and give it back when the transfer ends.
//
// While nothing is limited (no project limits, no host slowed down, no gap raised) a place
// is only an atomic count in a small table indexed by the host's hash, with no lock: a run
// without limits is not slowed by them. Once a limit holds, each host has its own lock and
// wake-up, so a wait at one host never holds up another; a wait ends at once on a stop.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <stop_token>
#include <string>
#include <string_view>

// The limits every host starts a run with.
struct HostLimits {
    int connections = 0;  // transfers in flight at one host; 0: no limit
    int gapMs = 0;        // least time between two starts at one host (as waited); 0: none
};

class HostLimiter {
    struct Host;

  public:
    // One transfer's place at a host; given back when it goes. An empty place holds none.
    class Place {
      public:
        Place() = default;
        ~Place() { Release(); }
        Place(Place&& other) noexcept;
        Place& operator=(Place&& other) noexcept;
        Place(const Place&) = delete;
        Place& operator=(const Place&) = delete;

        explicit operator bool() const { return m_limiter != nullptr; }
        void Release();

      private:
        friend class HostLimiter;
        Place(HostLimiter* limiter, Host* host, std::size_t bucket)
            : m_limiter(limiter), m_host(host), m_bucket(bucket) {}
        HostLimiter* m_limiter = nullptr;
        Host* m_host = nullptr;    // null: counted only in the lock-free table
        std::size_t m_bucket = 0;  // of the host's hash
    };

    HostLimiter() = default;
    explicit HostLimiter(HostLimits limits);
    HostLimiter(const HostLimiter&) = delete;
    HostLimiter& operator=(const HostLimiter&) = delete;

    // Waits until host has a free place and its next start has come, and takes the place; an
    // empty place when stop came first. When the wait lasts longer than noticeAfter,
    // onLongWait is called once (on this thread, without any lock held) before it goes on.
    Place Take(std::string_view host, std::stop_token stop);
    Place Take(std::string_view host, std::stop_token stop, std::chrono::milliseconds noticeAfter,
               const std::function<void()>& onLongWait);
    // A server of host asked to slow down: its limit becomes half of what it was, or half of
    // the transfers it has in flight when it had none, at least one.
    void SlowDown(std::string_view host);
    // host wants at least ms between the starts of two requests: its gap becomes the larger
    // of the project's gap and ms (as waited, so callers apply the test time scale).
    void RaiseGap(std::string_view host, int ms);
    // True once any limit holds: from then on a Take may wait.
    bool Limited() const { return m_limited.load(); }
    // The host's limit of transfers; nullopt while it has none.
    std::optional<int> Allowed(std::string_view host) const;

  private:
    struct Host {
        explicit Host(const HostLimits& limits) : allowed(limits.connections), gap(limits.gapMs) {}
        std::mutex mutex;
        std::condition_variable_any changed;
        int allowed;  // 0: no limit
        std::chrono::milliseconds gap;
        int inUse = 0;
        std::chrono::steady_clock::time_point nextStart{};
        unsigned changes = 0;  // counts every place given back and every limit changed
    };
    static constexpr std::size_t kBuckets = 64;

    static std::size_t BucketOf(std::string_view host);
    Host& Entry(std::string_view host);
    Host* Find(std::string_view host) const;
    bool HasRoom(const Host& host, std::size_t bucket) const;
    void Give(Place& place);

    const HostLimits m_limits;
    // Set once any limit holds; from then on every place is counted at its host.
    std::atomic<bool> m_limited{false};
    // Places taken while nothing was limited, by bucket of their host's hash; a host that
    // becomes limited counts those of its bucket as its own until they are given back.
    std::array<std::atomic<int>, kBuckets> m_unlimitedInUse{};
    mutable std::shared_mutex m_hostsMutex;
    std::map<std::string, std::unique_ptr<Host>, std::less<>> m_hosts;  // under m_hostsMutex
};
