#include "download/AttemptConnection.h"

#include "download/DownloadWorker.h"
#include "download/SlotTable.h"
#include "store/RunState.h"

std::optional<int> AttemptConnection::Open(const std::string& url) {
    m_session = HttpSession::Open();
    g_SlotSession[m_slot].Publish(m_session);
    if (!m_session)
        return ATTEMPT_FAILED;
    if (g_stop.load() != 0) {
        Close();
        return ATTEMPT_STOPPED;
    }
    m_request = m_session->OpenUrl(url);
    g_SlotRequest[m_slot].Publish(m_request);
    if (!m_request) {
        Close();
        return ATTEMPT_FAILED;
    }
    if (g_stop.load() != 0) {
        Close();
        return ATTEMPT_STOPPED;
    }
    return std::nullopt;
}

std::uint64_t AttemptConnection::Length() const {
    return m_request ? m_request->ContentLength().value_or(0) : 0;
}

void AttemptConnection::Close() {
    g_SlotRequest[m_slot].CloseIfPublished();
    g_SlotSession[m_slot].CloseIfPublished();
    m_request.reset();
    m_session.reset();
}
