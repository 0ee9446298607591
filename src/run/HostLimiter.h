// How many connections each host may have open at once during a run. A host has no limit
// until one of its servers asks to slow down; from then on it keeps half of what it had (at
// least one) for the rest of the run. Crawlers, size checks and downloads take a place before
// they connect and give it back when the connection ends; the lock is held only while a place
// is counted, never during a transfer.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

class HostLimiter {
  public:
    // One connection's place at a host; given back when it goes. An empty place holds none.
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
        Place(HostLimiter* limiter, std::string host)
            : m_limiter(limiter), m_host(std::move(host)) {}
        HostLimiter* m_limiter = nullptr;
        std::string m_host;
    };

    // Waits until host has a free place and takes it; an empty place when stop came first.
    Place Take(const std::string& host, std::stop_token stop);
    // A server of host asked to slow down: its limit becomes half of what it was, or half of
    // the connections it has open when it had none, at least one.
    void SlowDown(const std::string& host);
    // The host's limit; nullopt while it has none.
    std::optional<int> Allowed(const std::string& host) const;

  private:
    void Give(const std::string& host);

    struct Host {
        int allowed = 0;  // 0: no limit
        int inUse = 0;
    };
    mutable std::mutex m_mutex;
    std::condition_variable_any m_freed;
    std::map<std::string, Host> m_hosts;  // under m_mutex
};
