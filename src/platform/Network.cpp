// The blocking request of the size checks and download workers. The thread that opened a
// request drives its transfer; Close from any other thread sets the closed flag and wakes
// that thread, whose wait then gives up at once.
#include "platform/Network.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/CurlTransfer.h"
#include "platform/FailureReasons.h"
#include "platform/TimerScale.h"

namespace {

// An answer that carries the whole resource from byte 0: a 200 over http and https; the
// normal answer of ftp and local files, which have no status. It is judged by its headers: a
// body that fails later fails the reads.
bool DeliversWhole(const CurlTransfer& transfer) {
    const bool answered = transfer.HeadersReceived() || !transfer.Failed();
    return answered && (!transfer.IsHttp() || transfer.Status() == 200);
}

bool IsWeakTag(std::string_view validator) {
    return validator.starts_with("W/");
}

// A strong ETag, else Last-Modified, else a weak ETag: the weak tag still tells one version
// from another, but it cannot make a range conditional (it is never sent as If-Range).
std::string ValidatorOf(const CurlTransfer& transfer) {
    const std::string etag = transfer.Header("etag");
    if (!etag.empty() && !IsWeakTag(etag)) {
        return etag;
    }
    std::string modified = transfer.Header("last-modified");
    return modified.empty() ? etag : modified;
}

// A 206 with exactly the bytes from offset to the end of a resource of length bytes, and
// no validator other than the one in hand.
bool RangeMatches(const CurlTransfer& ranged, std::uint64_t offset,
                  std::optional<std::uint64_t> length, const std::string& validator) {
    if (!ranged.HeadersReceived() || !ranged.IsHttp() || ranged.Status() != 206 || !length ||
        offset >= *length) {
        return false;
    }
    const std::string expected = "bytes " + std::to_string(offset) + "-" +
                                 std::to_string(*length - 1) + "/" + std::to_string(*length);
    const std::string other = ValidatorOf(ranged);
    return ranged.Header("content-range") == expected && (other.empty() || other == validator);
}

// A production time in milliseconds, shortened by the test time scale to no less than 1 s.
long ScaledLimitMs(long seconds) {
    const double scaled = static_cast<double>(seconds) * 1000.0 * TimerScale();
    return std::max(1000L, std::lround(scaled));
}

TransferLimits LimitsFor(RequestKind kind) {
    TransferLimits limits;
    if (kind == RequestKind::SizeCheck || kind == RequestKind::SizeHead) {
        limits.totalMilliseconds = ScaledLimitMs(kSizeCheckSeconds);
    } else {
        limits.lowSpeedBytes = kDownloadLowSpeedBytes;
        limits.lowSpeedSeconds = ScaledLimitMs(kDownloadLowSpeedSeconds) / 1000;
    }
    return limits;
}

}  // namespace

void InitNetwork() {
    CurlShare();
}

struct HttpRequest::Impl {
    std::string url;
    TransferLimits limits;
    bool headOnly = false;
    std::atomic<bool> closed{false};
    // The answer the reads come from; only the owning thread touches these.
    int status = 0;
    std::optional<std::uint64_t> length;
    std::string validator;
    bool delivers = false;
    std::string failure;    // why the last operation brought nothing (FailureReasons.h)
    RefusedAnswer refused;  // the answer that brought nothing, when one came

    std::mutex mutex;  // guards transfer, driving and atEnd against Close
    std::unique_ptr<CurlTransfer> transfer;
    bool driving = false;  // the owning thread is inside an operation
    bool atEnd = false;    // the read position was moved to the end of the resource

    bool Open();
    bool MoveTo(std::uint64_t offset);
    std::int64_t Read(char* buffer, std::size_t size);
    void Close();

    // Marks the owning thread busy for one operation; false when the request is closed.
    bool BeginDrive() {
        std::lock_guard lock(mutex);
        driving = !closed.load();
        return driving;
    }
    void EndDrive() {
        std::unique_ptr<CurlTransfer> dropped;
        std::lock_guard lock(mutex);
        driving = false;
        if (closed.load()) {
            dropped = std::move(transfer);
        }
    }
    void Install(std::unique_ptr<CurlTransfer> next) {
        std::unique_ptr<CurlTransfer> dropped;
        std::lock_guard lock(mutex);
        dropped = std::move(transfer);
        transfer = std::move(next);
        if (closed.load() && transfer) {
            transfer->Wakeup();
        }
    }
    // Starts a transfer, makes it the current one and waits for its headers.
    CurlTransfer* StartTransfer(std::optional<std::uint64_t> rangeStart,
                                const std::string& ifRange = {}) {
        TransferOptions options;
        options.url = url;
        options.rangeStart = rangeStart;
        options.ifRange = ifRange;
        options.limits = limits;
        options.headOnly = headOnly;
        Install(std::make_unique<CurlTransfer>(options));
        CurlTransfer* current = transfer.get();
        return current->WaitForHeaders(closed) ? current : nullptr;
    }
    // Takes over a whole answer (or notes that none came) as the one the reads come from.
    bool TakeWhole(const CurlTransfer* whole) {
        delivers = whole != nullptr && DeliversWhole(*whole);
        if (delivers) {
            status = whole->Status();
            length = whole->ContentLength();
            validator = ValidatorOf(*whole);
        } else {
            NoteFailure(whole);
        }
        return delivers;
    }
    // Keeps why transfer brought nothing; null: it was stopped before any answer.
    void NoteFailure(const CurlTransfer* transfer) {
        refused = RefusedAnswer{};
        if (transfer == nullptr) {
            failure.clear();
            return;
        }
        if (transfer->HeadersReceived() && transfer->IsHttp()) {
            refused = RefusedAnswer{transfer->Status(), transfer->Header("retry-after")};
        }
        failure = transfer->FailureReason();
        if (failure.empty()) {
            failure = std::string(kReasonNoAnswer);
        }
    }
    // A HEAD's answer, whatever its status: the reads bring nothing. False when none came.
    bool TakeHead(const CurlTransfer* head) {
        delivers = false;
        if (head == nullptr || !head->HeadersReceived() || !head->IsHttp()) {
            NoteFailure(head);
            return false;
        }
        status = head->Status();
        length = head->ContentLength();
        return true;
    }
};

namespace {

// One operation of the owning thread on a request (see BeginDrive).
class DriveScope {
  public:
    explicit DriveScope(HttpRequest::Impl& impl) : m_impl(impl), m_active(impl.BeginDrive()) {}
    ~DriveScope() {
        if (m_active) {
            m_impl.EndDrive();
        }
    }
    DriveScope(const DriveScope&) = delete;
    DriveScope& operator=(const DriveScope&) = delete;
    explicit operator bool() const { return m_active; }

  private:
    HttpRequest::Impl& m_impl;
    bool m_active;
};

}  // namespace

bool HttpRequest::Impl::Open() {
    DriveScope scope(*this);
    if (!scope) {
        return false;
    }
    CurlTransfer* answer = StartTransfer(std::nullopt);
    if (headOnly) {
        return TakeHead(answer);
    }
    return TakeWhole(answer);
}

// A fresh transfer that asks for the bytes from offset on, if the resource is still the
// version in hand. When the server does not give exactly them, the request is left reading
// the whole resource from byte 0 (when the server gives it).
bool HttpRequest::Impl::MoveTo(std::uint64_t offset) {
    DriveScope scope(*this);
    if (!scope) {
        return false;
    }
    Install(nullptr);  // an unfinished transfer cannot keep its connection anyway
    CurlTransfer* ranged = StartTransfer(offset, IsWeakTag(validator) ? std::string() : validator);
    if (ranged == nullptr) {
        delivers = false;
        return false;
    }
    if (RangeMatches(*ranged, offset, length, validator)) {
        status = ranged->Status();
        return true;
    }
    const bool pastLastByte =
        ranged->Status() == 416 && length == offset &&
        ranged->Header("content-range") == "bytes */" + std::to_string(offset);
    if (pastLastByte) {
        Install(nullptr);
        std::lock_guard lock(mutex);
        atEnd = true;  // nothing is left to read
        return true;
    }
    if (TakeWhole(ranged)) {
        return false;  // the server sends the whole resource (perhaps a new version)
    }
    TakeWhole(StartTransfer(std::nullopt));
    return false;
}

std::int64_t HttpRequest::Impl::Read(char* buffer, std::size_t size) {
    DriveScope scope(*this);
    if (!scope) {
        return -1;
    }
    if (atEnd) {
        return 0;
    }
    if (!delivers || !transfer) {
        return -1;
    }
    const std::int64_t count = transfer->Read(buffer, size, closed);
    if (count < 0) {
        NoteFailure(transfer.get());
        if (failure == kReasonNoAnswer) {
            failure = std::string(kReasonConnectionLost);  // a body that stopped coming
        }
    }
    return count;
}

void HttpRequest::Impl::Close() {
    std::unique_ptr<CurlTransfer> dropped;
    std::lock_guard lock(mutex);
    closed = true;
    if (driving) {
        if (transfer) {
            transfer->Wakeup();  // the owning thread drops it when its operation ends
        }
    } else {
        dropped = std::move(transfer);
    }
}

HttpRequest::HttpRequest(std::shared_ptr<Impl> impl) : m_impl(std::move(impl)) {}

HttpRequest::~HttpRequest() {
    m_impl->Close();
}

int HttpRequest::Status() const {
    return m_impl->status;
}

std::optional<std::uint64_t> HttpRequest::ContentLength() const {
    return m_impl->length;
}

std::string HttpRequest::Validator() const {
    return m_impl->validator;
}

bool HttpRequest::Delivers() const {
    return m_impl->delivers;
}

std::string HttpRequest::FailureReason() const {
    return m_impl->failure;
}

bool HttpRequest::RestartAt(std::uint64_t offset) {
    return m_impl->MoveTo(offset);
}

std::int64_t HttpRequest::Read(char* buffer, std::size_t size) {
    return m_impl->Read(buffer, size);
}

void HttpRequest::Close() {
    m_impl->Close();
}

// --- Session -----------------------------------------------------------------------------

struct HttpSession::Impl {
    std::mutex mutex;
    bool closed = false;
    std::string lastFailure;
    RefusedAnswer lastRefused;
    std::vector<std::weak_ptr<HttpRequest::Impl>> requests;

    // Registers a new request; false when the session is already closed.
    bool Register(const std::shared_ptr<HttpRequest::Impl>& request) {
        std::lock_guard lock(mutex);
        if (closed) {
            return false;
        }
        std::erase_if(requests, [](const auto& weak) { return weak.expired(); });
        requests.push_back(request);
        return true;
    }
};

std::shared_ptr<HttpSession> HttpSession::Open() {
    InitNetwork();
    std::shared_ptr<HttpSession> session(new HttpSession());
    session->m_impl = std::make_shared<Impl>();
    return session;
}

HttpSession::~HttpSession() {
    Close();
}

std::shared_ptr<HttpRequest> HttpSession::OpenUrl(std::string_view url, RequestKind kind) {
    auto request = std::make_shared<HttpRequest::Impl>();
    request->url = std::string(url);
    request->limits = LimitsFor(kind);
    request->headOnly = kind == RequestKind::SizeHead;
    if (!m_impl->Register(request) || !request->Open()) {
        request->Close();
        std::lock_guard lock(m_impl->mutex);
        m_impl->lastFailure = request->failure;
        m_impl->lastRefused = request->refused;
        return nullptr;
    }
    return std::make_shared<HttpRequest>(request);
}

void HttpSession::Close() {
    std::vector<std::weak_ptr<HttpRequest::Impl>> requests;
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->closed = true;
        requests.swap(m_impl->requests);
    }
    for (const auto& weak : requests) {
        if (std::shared_ptr<HttpRequest::Impl> request = weak.lock()) {
            request->Close();
        }
    }
}

std::string HttpSession::LastFailure() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->lastFailure;
}

RefusedAnswer HttpSession::LastRefusal() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->lastRefused;
}

bool HttpSession::IsClosed() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->closed;
}

std::optional<std::uint64_t> QueryContentLength(std::string_view url) {
    std::shared_ptr<HttpSession> session = HttpSession::Open();
    std::shared_ptr<HttpRequest> request = session->OpenUrl(url, RequestKind::SizeCheck);
    return request ? request->ContentLength() : std::nullopt;
}
