#include "download/AttemptConnection.h"

#include "download/AttemptOutcome.h"
#include "platform/FailureReasons.h"
#include "run/RunContext.h"

std::optional<int> AttemptConnection::Open(const std::string& url) {
    m_openFailure.clear();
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
}
