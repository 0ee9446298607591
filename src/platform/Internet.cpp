// The blocking request of the size checks and download workers. The thread that opened a
// request drives its transfer; Close from any other thread sets the closed flag and wakes
// that thread, whose wait then gives up at once.
#include "platform/Internet.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/CurlTransfer.h"

namespace {

bool Usable(const CurlTransfer& transfer) {
    return !transfer.Failed() && transfer.Status() < 400;
}

// "bytes N-M/T" starting at exactly offset.
bool RangeStartsAt(const std::string& contentRange, std::uint64_t offset) {
    const std::string prefix = "bytes " + std::to_string(offset) + "-";
    return contentRange.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

void InitInternet() {
    CurlShare();
}

struct InternetRequest::Impl {
    std::string url;
    std::atomic<bool> closed{false};
    int status = 0;
    std::optional<std::uint64_t> length;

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
    CurlTransfer* StartTransfer(std::optional<std::uint64_t> rangeStart) {
        Install(std::make_unique<CurlTransfer>(TransferOptions{url, false, rangeStart}));
        CurlTransfer* current = transfer.get();
        return current->WaitForHeaders(closed) ? current : nullptr;
    }
};

namespace {

// One operation of the owning thread on a request (see BeginDrive).
class DriveScope {
  public:
    explicit DriveScope(InternetRequest::Impl& impl) : m_impl(impl), m_active(impl.BeginDrive()) {}
    ~DriveScope() {
        if (m_active) {
            m_impl.EndDrive();
        }
    }
    DriveScope(const DriveScope&) = delete;
    DriveScope& operator=(const DriveScope&) = delete;
    explicit operator bool() const { return m_active; }

  private:
    InternetRequest::Impl& m_impl;
    bool m_active;
};

}  // namespace

bool InternetRequest::Impl::Open() {
    DriveScope scope(*this);
    if (!scope) {
        return false;
    }
    CurlTransfer* current = StartTransfer(std::nullopt);
    if (current == nullptr || !Usable(*current)) {
        return false;
    }
    status = current->Status();
    length = current->ContentLength();
    return true;
}

// A fresh transfer that asks for the bytes from offset on. When the server does not give
// exactly them, the request is left reading the whole resource from byte 0.
bool InternetRequest::Impl::MoveTo(std::uint64_t offset) {
    DriveScope scope(*this);
    if (!scope) {
        return false;
    }
    Install(nullptr);  // an unfinished transfer cannot keep its connection anyway
    CurlTransfer* ranged = StartTransfer(offset);
    if (ranged == nullptr) {
        return false;
    }
    if (ranged->Status() == 206 && Usable(*ranged) &&
        RangeStartsAt(ranged->Header("content-range"), offset)) {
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
    if (ranged->Status() == 200 && Usable(*ranged)) {
        return false;  // the server sends the whole resource: read it from byte 0
    }
    StartTransfer(std::nullopt);
    return false;
}

std::int64_t InternetRequest::Impl::Read(char* buffer, std::size_t size) {
    DriveScope scope(*this);
    if (!scope) {
        return -1;
    }
    if (atEnd) {
        return 0;
    }
    if (!transfer || !Usable(*transfer)) {
        return -1;
    }
    return transfer->Read(buffer, size, closed);
}

void InternetRequest::Impl::Close() {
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

InternetRequest::InternetRequest(std::shared_ptr<Impl> impl) : m_impl(std::move(impl)) {}

InternetRequest::~InternetRequest() {
    m_impl->Close();
}

int InternetRequest::Status() const {
    return m_impl->status;
}

std::optional<std::uint64_t> InternetRequest::ContentLength() const {
    return m_impl->length;
}

bool InternetRequest::SetFilePointer(std::uint64_t offset) {
    return m_impl->MoveTo(offset);
}

std::int64_t InternetRequest::Read(char* buffer, std::size_t size) {
    return m_impl->Read(buffer, size);
}

void InternetRequest::Close() {
    m_impl->Close();
}

// --- Session -----------------------------------------------------------------------------

struct InternetSession::Impl {
    std::mutex mutex;
    bool closed = false;
    std::vector<std::weak_ptr<InternetRequest::Impl>> requests;

    // Registers a new request; false when the session is already closed.
    bool Register(const std::shared_ptr<InternetRequest::Impl>& request) {
        std::lock_guard lock(mutex);
        if (closed) {
            return false;
        }
        std::erase_if(requests, [](const auto& weak) { return weak.expired(); });
        requests.push_back(request);
        return true;
    }
};

std::shared_ptr<InternetSession> InternetSession::Open() {
    InitInternet();
    std::shared_ptr<InternetSession> session(new InternetSession());
    session->m_impl = std::make_shared<Impl>();
    return session;
}

InternetSession::~InternetSession() {
    Close();
}

std::shared_ptr<InternetRequest> InternetSession::OpenUrl(std::string_view url) {
    auto request = std::make_shared<InternetRequest::Impl>();
    request->url = std::string(url);
    if (!m_impl->Register(request) || !request->Open()) {
        request->Close();
        return nullptr;
    }
    return std::make_shared<InternetRequest>(request);
}

void InternetSession::Close() {
    std::vector<std::weak_ptr<InternetRequest::Impl>> requests;
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->closed = true;
        requests.swap(m_impl->requests);
    }
    for (const auto& weak : requests) {
        if (std::shared_ptr<InternetRequest::Impl> request = weak.lock()) {
            request->Close();
        }
    }
}

bool InternetSession::IsClosed() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->closed;
}

std::optional<std::uint64_t> QueryContentLength(std::string_view url) {
    std::shared_ptr<InternetSession> session = InternetSession::Open();
    std::shared_ptr<InternetRequest> request = session->OpenUrl(url);
    return request ? request->ContentLength() : std::nullopt;
}
