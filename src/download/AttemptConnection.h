// The session and request of one download attempt, published in the slot's
// entries so that a stop of the run can close them. Closing takes each entry out of the table
// first, so the worker and the stop never both close a handle.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Network.h"
#include "run/HostLimiter.h"

class RunContext;

class AttemptConnection {
  public:
    AttemptConnection(const RunContext& run, int slot) : m_run(run), m_slot(slot) {}
    ~AttemptConnection() { Close(); }
    AttemptConnection(const AttemptConnection&) = delete;
    AttemptConnection& operator=(const AttemptConnection&) = delete;

    // Takes a place at the host of url, then opens the session and the request, checking for
    // a stop between the steps. Nullopt when both are open; otherwise the attempt's outcome
    // (failed or stopped), with whatever was opened closed again and the place given back.
    std::optional<int> Open(const std::string& url);
    // Why Open failed (FailureReasons.h); "" when it did not.
    const std::string& OpenFailure() const { return m_openFailure; }
    // When Open failed on a server that asked to slow down: the wait it asked for (the host's
    // connections have been halved already).
    std::optional<std::chrono::seconds> ServerWait() const { return m_serverWait; }

    HttpRequest& Request() { return *m_request; }
    // The length of the whole resource as the answer the reads come from reports it (it may
    // change when a move of the read position falls back to a whole answer); 0 when the
    // server gave none.
    std::uint64_t Length() const;

    // Closes the request, then the session (each only if the stop has not taken it).
    void Close();

  private:
    // Waits for a place at host; the slot says "waiting for host" while the wait is long.
    HostLimiter::Place TakePlace(const std::string& host);

    const RunContext& m_run;
    int m_slot;
    std::shared_ptr<HttpSession> m_session;
    std::shared_ptr<HttpRequest> m_request;
    std::string m_openFailure;
    std::optional<std::chrono::seconds> m_serverWait;
    HostLimiter::Place m_place;  // given back after the request and session are closed
};
