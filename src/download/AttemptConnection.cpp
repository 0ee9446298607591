#include "download/AttemptConnection.h"

#include "download/DownloadWorker.h"
#include "download/SlotTable.h"
#include "store/RunState.h"

std::optional<int> AttemptConnection::Open(const std::string& url) {
    m_pSession = HttpSession::Open();
    g_SlotInet[m_nSlot].Publish(m_pSession);
    if (!m_pSession)
        return ATTEMPT_FAILED;
    if (g_bStop.load() != 0) {
        Close();
        return ATTEMPT_STOPPED;
    }
    m_pRequest = m_pSession->OpenUrl(url);
    g_SlotRequest[m_nSlot].Publish(m_pRequest);
    if (!m_pRequest) {
        Close();
        return ATTEMPT_FAILED;
    }
    if (g_bStop.load() != 0) {
        Close();
        return ATTEMPT_STOPPED;
    }
    return std::nullopt;
}

std::uint64_t AttemptConnection::Length() const {
    return m_pRequest ? m_pRequest->ContentLength().value_or(0) : 0;
}

void AttemptConnection::Close() {
    g_SlotRequest[m_nSlot].CloseIfPublished();
    g_SlotInet[m_nSlot].CloseIfPublished();
    m_pRequest.reset();
    m_pSession.reset();
}
