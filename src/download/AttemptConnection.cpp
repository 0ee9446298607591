#include "download/AttemptConnection.h"

#include "download/AttemptOutcome.h"
#include "platform/FailureReasons.h"
#include "platform/RetryAfter.h"
#include "platform/Url.h"
#include "run/RunContext.h"

namespace {

std::string HostOf(const std::string& url) {
    const std::optional<CrackedUrl> cracked = CrackUrl(url);
    return cracked ? cracked->host : std::string();
}

}  // namespace

std::optional<int> AttemptConnection::Open(const std::string& url) {
    m_openFailure.clear();
    m_serverWait.reset();
    const std::string host = HostOf(url);
    m_place = m_run.hosts.Take(host, m_run.stop.Token());
    if (!m_place)
        return ATTEMPT_STOPPED;
    m_session = HttpSession::Open();
    m_run.slots.session[m_slot].Publish(m_session);
    if (!m_session) {
        m_openFailure = std::string(kReasonNetworkError);
        return ATTEMPT_FAILED;
    }
    if (m_run.StopRequested()) {
        Close();
        return ATTEMPT_STOPPED;
    }
    m_request = m_session->OpenUrl(url);
    m_run.slots.request[m_slot].Publish(m_request);
    if (!m_request) {
        m_openFailure = m_session->LastFailure();
        const RefusedAnswer refused = m_session->LastRefusal();
        m_serverWait =
            SlowDownWait(refused.status, refused.retryAfter, std::chrono::system_clock::now());
        if (m_serverWait)
            m_run.hosts.SlowDown(host);
        Close();
        return ATTEMPT_FAILED;
    }
    if (m_run.StopRequested()) {
        Close();
        return ATTEMPT_STOPPED;
    }
    return std::nullopt;
}

std::uint64_t AttemptConnection::Length() const {
    return m_request ? m_request->ContentLength().value_or(0) : 0;
}

void AttemptConnection::Close() {
    m_run.slots.request[m_slot].CloseIfPublished();
    m_run.slots.session[m_slot].CloseIfPublished();
    m_request.reset();
    m_session.reset();
    m_place.Release();
}
