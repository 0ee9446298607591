/*
 * Opens one attempt's connection in a fixed order: a place at the host, a session, then a request.
 * Session and request are published in the run's tables under the slot as soon as they are opened,
 * and a stop is tested for after each. A failure or stop on the way gives back through Close
 * whatever was gained.
 */
#include "download/AttemptConnection.h"

#include "download/AttemptOutcome.h"
#include "platform/FailureReasons.h"
#include "platform/RetryAfter.h"
#include "platform/TimerScale.h"
#include "platform/Url.h"
#include "run/RunContext.h"

namespace {

// A download that waits for its host longer than this shows so in its slot.
constexpr int kHostWaitNoticeMs = 500;

}  // namespace

// The notice captures two pointers only, so no allocation comes with a place had at once.
HostLimiter::Place AttemptConnection::TakePlace(const std::string& host) {
    std::optional<std::string> shownBefore;
    HostLimiter::Place place = m_run.hosts.Take(
        host, m_run.stop.Token(), std::chrono::milliseconds(ScaledMilliseconds(kHostWaitNoticeMs)),
        [this, &shownBefore] {
            DownloadSlot& slot = m_run.slots.texts[m_slot];
            shownBefore = slot.Snapshot().status;
            slot.SetStatus(kStatusWaitingForHost);
            m_run.NotifySlotChanged(m_slot);
        });
    // An empty shownBefore means the notice never ran, so there is no text to put back. Without a
    // place the waiting text stays.
    if (shownBefore && place) {
        m_run.slots.texts[m_slot].SetStatus(*shownBefore);
        m_run.NotifySlotChanged(m_slot);
    }
    return place;
}

std::optional<int> AttemptConnection::Open(const std::string& url) {
    m_openFailure.clear();
    m_serverWait.reset();
    const std::string host = HostKeyOf(url);
    m_place = TakePlace(host);
    if (!m_place)
        return ATTEMPT_STOPPED;
    m_session = HttpSession::Open();
    m_run.slots.session[m_slot].Publish(m_session);
    if (!m_session) {
        m_openFailure = std::string(kReasonNetworkError);
        return ATTEMPT_FAILED;
    }
    // Tested after publishing: a stop that came earlier found no session to close and is caught
    // here, while a later one finds it in the table.
    if (m_run.StopRequested()) {
        Close();
        return ATTEMPT_STOPPED;
    }
    m_request = m_session->OpenUrl(url);
    m_run.slots.request[m_slot].Publish(m_request);
    if (!m_request) {
        // Read before Close, which drops m_session.
        m_openFailure = m_session->LastFailure();
        const RefusedAnswer refused = m_session->LastRefusal();
        m_serverWait =
            SlowDownWait(refused.status, refused.retryAfter, std::chrono::system_clock::now());
        // Other failures leave m_serverWait empty and do not slow the host down.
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
