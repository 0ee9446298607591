/*
 * Runs one libcurl request and turns libcurl's callbacks into calls the reader can wait on. With a
 * multi handle of its own, Drive alternates between performing and polling: header lines collect
 * in m_block and become m_headers once an answer proves final, while body bytes queue in m_body
 * until ReadWith takes them. With a GatheredBody there is no multi handle here; an outside loop
 * drives the easy handle, Gather collects the body up to its limit, and the loop reports the
 * result through Ended. The callbacks run inside libcurl calls on the driving thread, so the plain
 * members need no lock.
 */
#include "platform/CurlTransfer.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/AsciiText.h"
#include "platform/FailureReasons.h"
#include "platform/HeapSettings.h"
#include "platform/RequestIdentity.h"
#include "platform/Url.h"

namespace {

// Bytes held for the reader before the transfer pauses. The buffer's room is reserved at this
// size and never grows past it (libcurl hands over at most 16 KiB at a time), so it stays below
// the allocator's own-mapping bound (platform/HeapSettings.h): each transfer's buffer is then
// taken from the heap and given back to it, not mapped, faulted in and unmapped again.
constexpr std::size_t kHeldBytes = 48 * 1024;
static_assert(kHeldBytes < kOwnMappingBytes);
constexpr long kConnectTimeoutSeconds = 30;
// The longest a quiet wait lasts before Drive looks at the stop flag again, even if nobody calls
// Wakeup.
constexpr int kPollMilliseconds = 1000;

std::string_view Trim(std::string_view text) {
    // The cast matters for bytes above 0x7F: isspace is undefined for negative values, which a
    // plain char may hold.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

// Other 3xx answers, such as 300 and 304, count as final and keep their headers.
bool IsFollowedRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string_view TransportReason(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_CONNECT:
            return kReasonRefused;
        case CURLE_OPERATION_TIMEDOUT:
            return kReasonTimedOut;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_USE_SSL_FAILED:
            return kReasonTls;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return kReasonHostNotFound;
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
            return kReasonConnectionLost;
        case CURLE_PARTIAL_FILE:
            return kReasonCutShort;
        case CURLE_TOO_MANY_REDIRECTS:
            return kReasonTooManyRedirects;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return kReasonUnsupportedProtocol;
        case CURLE_URL_MALFORMAT:
            return kReasonBadUrl;
        case CURLE_LOGIN_DENIED:
        case CURLE_REMOTE_ACCESS_DENIED:
            return kReasonAccessDenied;
        case CURLE_REMOTE_FILE_NOT_FOUND:
        case CURLE_FILE_COULDNT_READ_FILE:
            return kReasonNotFound;
        default:
            return kReasonNetworkError;
    }
}

}  // namespace

// The handle is fully configured before it joins the multi handle; nothing is sent until the first
// Perform.
CurlTransfer::CurlTransfer(const TransferOptions& options)
    : m_multi(std::in_place),
      m_cookies(CookieJarInUse()),
      m_easy(curl_easy_init()),
      m_acceptCutBody(options.acceptCutBody) {
    Configure(options);
    curl_multi_add_handle(m_multi->get(), m_easy);
}

// m_multi stays empty, which is how the destructor and Wakeup know that a loop owns the driving.
CurlTransfer::CurlTransfer(const TransferOptions& options, GatheredBody gathered)
    : m_gathered(std::move(gathered)),
      m_cookies(CookieJarInUse()),
      m_easy(curl_easy_init()),
      m_acceptCutBody(options.acceptCutBody) {
    Configure(options);
}

// The easy handle leaves the multi handle before it is freed, and both happen before the members
// go: the request headers, the cookie jar's share and the pooled multi handle must outlast it.
CurlTransfer::~CurlTransfer() {
    if (m_multi)
        curl_multi_remove_handle(m_multi->get(), m_easy);
    curl_easy_cleanup(m_easy);
}

void CurlTransfer::Configure(const TransferOptions& options) {
    const RequestIdentity identity = CurrentRequestIdentity();
    const std::string url = RequestUrl(options.url);
    curl_easy_setopt(m_easy, CURLOPT_URL, url.c_str());                       // copied by libcurl
    curl_easy_setopt(m_easy, CURLOPT_USERAGENT, identity.userAgent.c_str());  // copied
    if (!identity.proxy.empty())
        curl_easy_setopt(m_easy, CURLOPT_PROXY, identity.proxy.c_str());  // copied
    // Keeps libcurl from using signals for its time-outs; they act on the whole process and do not
    // suit several threads.
    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
    // An easy handle takes one share at a time, so the jar's share replaces the process-wide one
    // and has to carry DNS answers and TLS sessions too.
    if (m_cookies) {
        curl_easy_setopt(m_easy, CURLOPT_SHARE, m_cookies->share());
        curl_easy_setopt(m_easy, CURLOPT_COOKIEFILE, "");  // the cookie engine, no file
    } else {
        curl_easy_setopt(m_easy, CURLOPT_SHARE, CurlShare());
    }
    curl_easy_setopt(m_easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(m_easy, CURLOPT_MAXREDIRS, options.maxRedirects);
    // Network schemes, and a local file only when it is asked for by its own file URL (the
    // crawl records those only for projects that start from a local file); a redirect never
    // leads to a local file.
    const bool localFile = SchemeOf(options.url) == SCHEME_FILE;
    curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, localFile ? "file" : "http,https,ftp");
    curl_easy_setopt(m_easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_LIMIT, options.limits.lowSpeedBytes);
    curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_TIME, options.limits.lowSpeedSeconds);
    curl_easy_setopt(m_easy, CURLOPT_TIMEOUT_MS, options.limits.totalMilliseconds);
    curl_easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, &CurlTransfer::OnHeader);
    curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &CurlTransfer::OnBody);
    curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
    if (options.headOnly) {
        curl_easy_setopt(m_easy, CURLOPT_NOBODY, 1L);
    }
    if (options.acceptCompressed) {
        curl_easy_setopt(m_easy, CURLOPT_ACCEPT_ENCODING, "");
    }
    if (options.rangeStart) {
        // An offset of 500 gives "500-", from byte 500 to the end.
        const std::string range = std::to_string(*options.rangeStart) + "-";
        curl_easy_setopt(m_easy, CURLOPT_RANGE, range.c_str());  // copied by libcurl
        if (!options.ifRange.empty()) {
            const std::string header = "If-Range: " + options.ifRange;
            // libcurl keeps a pointer to this list instead of copying it, so the member holds it
            // for as long as the handle may use it.
            m_requestHeaders.reset(curl_slist_append(nullptr, header.c_str()));
            curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_requestHeaders.get());
        }
    }
}

// libcurl calls this once per complete header line, status lines and the closing blank line
// included. Returning anything but the full count would fail the transfer.
std::size_t CurlTransfer::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    transfer->HeaderLine(std::string_view(data, size * count));
    if (transfer->m_gathered && transfer->m_headersDone)
        transfer->BodyWanted();  // asked once the final answer's headers are in
    return size * count;
}

std::size_t CurlTransfer::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    const std::size_t bytes = size * count;
    transfer->m_headersDone = true;  // schemes without header blocks (ftp) start here
    if (transfer->m_gathered)
        return transfer->Gather(data, bytes);
    std::string& body = transfer->m_body;
    const std::size_t unread = transfer->Available();
    // With 40 KiB unread, a 16 KiB piece would make 56 KiB, over the 48 KiB bound, so it is put
    // off. When nothing is unread a piece is taken whatever its size, so a reader that has caught
    // up can continue after a pause.
    if (unread > 0 && unread + bytes > kHeldBytes) {
        transfer->m_paused = true;  // libcurl keeps these bytes and offers them again later
        return CURL_WRITEFUNC_PAUSE;
    }
    if (unread == 0) {
        body.clear();
        transfer->m_readPos = 0;
    }
    if (body.capacity() < kHeldBytes)
        body.reserve(kHeldBytes);
    body.append(data, bytes);
    return bytes;
}

// Asked once the final answer's headers are in (or its body begins, for schemes without
// headers).
bool CurlTransfer::BodyWanted() {
    if (!m_bodyDecided) {
        m_bodyDecided = true;
        m_bodyRefused = m_gathered->wanted && !m_gathered->wanted(*this);
        // The announced length is just a hint for the reservation: maxBytes caps it, and a body
        // that is decompressed on the way may grow beyond it.
        if (const std::optional<std::uint64_t> length = ContentLength(); length && !m_bodyRefused)
            m_body.reserve(std::min<std::uint64_t>(*length, m_gathered->maxBytes));
    }
    return !m_bodyRefused;
}

// Returning fewer bytes than offered ends the transfer at the limit (as a write error, which
// Ended takes for a complete end).
std::size_t CurlTransfer::Gather(const char* data, std::size_t bytes) {
    if (!BodyWanted())
        return bytes;  // dropped
    // This cannot wrap below zero, as no append here takes the body past maxBytes. With a limit of
    // 1000, 900 bytes held and 300 offered, 100 are kept and the transfer ends; a body of exactly
    // 1000 ends normally without setting m_bodyFull.
    const std::size_t room = m_gathered->maxBytes - m_body.size();
    if (bytes > room) {
        m_body.append(data, room);
        m_bodyFull = true;
        return 0;
    }
    m_body.append(data, bytes);
    return bytes;
}

void CurlTransfer::Ended(CURLcode result) {
    m_done = true;
    // A write error counts as success only together with m_bodyFull; without it, it remains a
    // failure.
    const bool endedByUs = result == CURLE_WRITE_ERROR && m_bodyFull;
    m_result = endedByUs ? CURLE_OK : result;
}

// Each answer, whether informational, redirect or final, begins with a status line, which drops
// the headers of the one before it.
void CurlTransfer::HeaderLine(std::string_view line) {
    if (line.substr(0, 5) == "HTTP/") {
        m_block.clear();
        // In "HTTP/1.1 404 Not Found" the first space is at index 8, so the number is read from
        // index 9 and gives 404. A line without a space gives status 0, which never counts as
        // final.
        const std::size_t space = line.find(' ');
        m_blockStatus = space == std::string_view::npos ? 0 : std::atol(line.data() + space + 1);
        return;
    }
    if (Trim(line).empty()) {
        EndOfHeaderBlock();
        return;
    }
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
        // Names are lower-cased to match the lookup in Header. A header that is repeated keeps its
        // last value.
        m_block[AsciiLower(Trim(line.substr(0, colon)))] =
            std::string(Trim(line.substr(colon + 1)));
    }
}

// An answer is final unless it is informational (1xx) or a redirect that will be followed.
void CurlTransfer::EndOfHeaderBlock() {
    // A 301 with a Location is passed over and the 200 that follows it becomes the final answer. A
    // 301 without a Location leads nowhere, so it is final itself.
    const bool followed = IsFollowedRedirect(m_blockStatus) && m_block.count("location") > 0;
    if (m_blockStatus >= 200 && !followed) {
        m_headers = m_block;
        m_headersDone = true;
    }
}

void CurlTransfer::Perform() {
    int running = 0;
    // OnHeader and OnBody run inside this call, so the header, body and pause state may have
    // changed when it returns.
    curl_multi_perform(m_multi->get(), &running);
    int left = 0;
    // The result is copied out at once, because libcurl's message does not outlive later calls on
    // the handle.
    while (CURLMsg* message = curl_multi_info_read(m_multi->get(), &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == m_easy) {
            m_done = true;
            m_result = message->data.result;
        }
    }
}

// Returns true when ready holds or the transfer has ended, even with an error, so callers must
// still check for failure. A stop wins over both. The condition is tested before polling, so a
// wait that is already satisfied does not block.
template <typename Ready>
bool CurlTransfer::Drive(Ready ready, const std::atomic<bool>& stop) {
    for (;;) {
        if (stop.load()) {
            return false;
        }
        Perform();
        if (ready() || m_done) {
            return !stop.load();
        }
        // Wakes on socket activity, on the time limit or on Wakeup. A Wakeup sent just before the
        // poll is not lost: it makes this poll return at once.
        curl_multi_poll(m_multi->get(), nullptr, 0, kPollMilliseconds, nullptr);
    }
}

bool CurlTransfer::WaitForHeaders(const std::atomic<bool>& stop) {
    return Drive([this] { return m_headersDone; }, stop);
}

// Hands take one contiguous piece of at most size bytes and returns its length, which may be less
// than asked for. size must be above zero, as a result of 0 means the end of the body.
template <typename Take>
std::int64_t CurlTransfer::ReadWith(std::size_t size, const std::atomic<bool>& stop, Take take) {
    for (;;) {
        if (stop.load()) {
            return -1;
        }
        // Buffered bytes come before the check for the end, so whatever arrived ahead of an error
        // is delivered before the -1.
        if (Available() > 0) {
            const std::size_t n = std::min(size, Available());
            take(m_body.data() + m_readPos, n);
            m_readPos += n;
            return static_cast<std::int64_t>(n);
        }
        if (m_done) {
            return Failed() ? -1 : 0;
        }
        if (m_paused) {
            // Cleared before resuming, since OnBody may run inside curl_easy_pause and pause
            // again; clearing it afterwards would lose that. The buffer is empty here, so the
            // piece held back now fits.
            m_paused = false;
            curl_easy_pause(m_easy, CURLPAUSE_CONT);  // may hand over bytes right here
            continue;
        }
        // An ended transfer also returns true; the next round then reports the end or the error.
        if (!Drive([this] { return Available() > 0 || m_paused; }, stop)) {
            return -1;
        }
    }
}

std::int64_t CurlTransfer::Read(char* buffer, std::size_t size, const std::atomic<bool>& stop) {
    return ReadWith(size, stop,
                    [buffer](const char* bytes, std::size_t n) { std::memcpy(buffer, bytes, n); });
}

std::int64_t CurlTransfer::ReadAppending(std::string& text, std::size_t size,
                                         const std::atomic<bool>& stop) {
    return ReadWith(size, stop,
                    [&text](const char* bytes, std::size_t n) { text.append(bytes, n); });
}

void CurlTransfer::Wakeup() {
    if (m_multi)
        curl_multi_wakeup(m_multi->get());
}

bool CurlTransfer::Failed() const {
    // Only a body cut short is forgiven. If 600 of 1000 announced bytes arrive, acceptCutBody
    // makes Read end with 0 instead of -1; a time-out still fails.
    const bool cutAccepted = m_acceptCutBody && m_result == CURLE_PARTIAL_FILE;
    return m_done && m_result != CURLE_OK && !cutAccepted;
}

std::string CurlTransfer::FailureReason() const {
    if (Failed()) {
        return std::string(TransportReason(m_result));
    }
    const int status = Status();
    // Every other status yields a reason, 206 for a range request included. Status 0 means that no
    // answer has come.
    if (IsHttp() && status != 0 && status != 200) {
        return HttpStatusReason(status);
    }
    return "";
}

bool CurlTransfer::IsHttp() const {
    char* scheme = nullptr;
    curl_easy_getinfo(m_easy, CURLINFO_SCHEME, &scheme);
    // The name is lower-cased because libcurl may report it in capitals; null, before any
    // connection, becomes an empty name.
    const std::string name = AsciiLower(scheme != nullptr ? scheme : "");
    return name == "http" || name == "https";
}

int CurlTransfer::Status() const {
    long status = 0;
    curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
    return static_cast<int>(status);
}

std::optional<std::uint64_t> CurlTransfer::ContentLength() const {
    // libcurl reports an unknown length as -1, which becomes nullopt, so it stays distinct from an
    // announced length of 0.
    curl_off_t length = -1;
    if (curl_easy_getinfo(m_easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK ||
        length < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(length);
}

std::string CurlTransfer::ContentType() const {
    char* type = nullptr;
    curl_easy_getinfo(m_easy, CURLINFO_CONTENT_TYPE, &type);
    // Null means that the answer named no type. The text belongs to the easy handle, so callers
    // get a copy.
    return type != nullptr ? type : "";
}

std::string CurlTransfer::EffectiveUrl() const {
    char* url = nullptr;
    curl_easy_getinfo(m_easy, CURLINFO_EFFECTIVE_URL, &url);
    return url != nullptr ? url : "";
}

std::string CurlTransfer::Header(const std::string& lowerName) const {
    // m_headers is filled when the final answer's header block ends, so a lookup before that finds
    // nothing.
    auto it = m_headers.find(lowerName);
    return it == m_headers.end() ? "" : it->second;
}
