// Network access over libcurl: the blocking request that the size checks and the download
// workers use, and the asynchronous page fetch of a page load. One libcurl share
// (connections, DNS, TLS sessions) serves every request of the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/AgentName.h"

// Once per process, before any request (curl_global_init); safe to call again.
void InitNetwork();

class HttpRequest;
class TransferLoop;

// An http answer that did not carry the resource: its status and its Retry-After header
// ("" when absent). Status 0 when no answer came.
struct RefusedAnswer {
    int status = 0;
    std::string retryAfter;
};

// What a request is for decides when it gives up on a server that does not deliver.
enum class RequestKind {
    Download,   // the body is read: fewer than kDownloadLowSpeedBytes a second for
                // kDownloadLowSpeedSeconds (the wait for the answer included) ends it
    SizeCheck,  // only the headers are wanted: kSizeCheckSeconds in all
    SizeHead,   // a HEAD instead of the GET, with the limits of SizeCheck: the answer has no
                // body, so its connection can serve the next request
};
inline constexpr long kDownloadLowSpeedBytes = 100;
inline constexpr long kDownloadLowSpeedSeconds = 60;
inline constexpr long kSizeCheckSeconds = 30;
// FENNWICK_TIMER_SCALE shortens both times for tests, never below one second.

// The session of an attempt. Closing it (from any thread, any number of times)
// closes every request opened through it.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
  public:
    static std::shared_ptr<HttpSession> Open();
    ~HttpSession();

    // Sends a GET for url (which may carry user:password@ before the host) and returns once
    // the status and headers are known. Null on a transport failure, when the session is
    // closed, and when the answer does not carry the resource: over http and https only a
    // 200 does (not 204, 304, a 3xx without Location, a 206 to this plain GET, an error);
    // ftp and local files have no status. Redirects are followed. No Accept-Encoding is sent,
    // so the body is the server's bytes. RequestKind::SizeHead sends a HEAD instead and
    // returns whatever status answers it (Status tells; null only when no answer came, or
    // the session is closed); its reads bring nothing.
    std::shared_ptr<HttpRequest> OpenUrl(std::string_view url,
                                         RequestKind kind = RequestKind::Download);
    // Why the last OpenUrl that returned null did so (FailureReasons.h: an HTTP status as its
    // number, "connection refused", "timed out", ...); "" when it was closed or stopped.
    std::string LastFailure() const;
    // The answer that made the last OpenUrl return null, when one came.
    RefusedAnswer LastRefusal() const;

    void Close();  // thread-safe, idempotent
    bool IsClosed() const;

  private:
    HttpSession() = default;
    struct Impl;
    std::shared_ptr<Impl> m_impl;
    friend class HttpRequest;
};

class HttpRequest {
  public:
    ~HttpRequest();

    // Status, length and validator describe the answer that the reads come from.
    int Status() const;
    // The length of the whole resource; nullopt when the server gives none.
    std::optional<std::uint64_t> ContentLength() const;
    // The version of the resource: a strong ETag, else Last-Modified, else a weak ETag; ""
    // when there is none.
    std::string Validator() const;
    // Makes the following reads start at offset: a Range request, with If-Range naming the
    // validator of the answer in hand (unless it is a weak tag). True only for a 206 whose
    // Content-Range runs from exactly offset to the end of the known length ("bytes
    // offset-(L-1)/L") and that names no other validator. Otherwise the reads come from a whole
    // answer from byte 0 when the server gives one (Delivers tells), with its own length and
    // validator.
    bool RestartAt(std::uint64_t offset);
    // False once the reads can bring nothing of the resource (a failed move found no answer).
    bool Delivers() const;
    // Reads up to size bytes (at most 512 are asked for by the workers): the count read,
    // 0 at the end of the resource, -1 on an error (a body cut before its announced end or
    // before its last chunk included) or after Close.
    std::int64_t Read(char* buffer, std::size_t size);
    // Why the last read that failed, or a move that found no answer, did so; as LastFailure.
    std::string FailureReason() const;

    void Close();  // thread-safe, idempotent; a Read blocked in another thread fails at once

    struct Impl;
    explicit HttpRequest(std::shared_ptr<Impl> impl);

  private:
    std::shared_ptr<Impl> m_impl;
};

// The size check of a file candidate: the Content-Length of a GET of url (the transfer
// stops at the headers, within kSizeCheckSeconds); nullopt when there is none or the
// request fails.
std::optional<std::uint64_t> QueryContentLength(std::string_view url);

// --- Page fetch of a page load ----------------------------------------------------

struct PageResult {
    enum class Outcome {
        Complete,  // a page (HTTP status below 500, or a local file): walk it; a body cut
                   // short is walked as far as it came
        NotHtml,   // the body is not HTML: completes empty, nothing to walk
        Failed,    // transport failure, status 500 or more, unreadable file
    };
    Outcome outcome = Outcome::Failed;
    std::string finalUrl;     // the address after redirects (the stored URL for local files)
    int status = 0;           // HTTP status, 0 for local files
    std::string contentType;  // the Content-Type header, "" when absent
    // Failed: why (FailureReasons.h); Complete: the status of an error page that is walked
    // all the same (a 404 answer), else "". "" also when the load was cancelled.
    std::string failure;
    std::string body;        // at most 32 MiB; the rest is dropped
    std::string retryAfter;  // the answer's Retry-After header, "" when absent
};

// One asynchronous page load. A page from a server is loaded by the caller's transfer loop:
// the callback runs on the loop's thread, from its event loop, and the fetch is started and
// cancelled on that thread. A local page is read on a background thread, and cancelling (or
// destroying) waits until the callback can no longer run. Once the callback has run, the
// fetch may be destroyed anywhere.
class PageFetch {
  public:
    using Callback = std::function<void(PageResult)>;
    // Starts loading url: http, https and ftp through libcurl (agent and proxy of
    // RequestIdentity.h, redirects followed, compressed answers accepted), file URLs and
    // anything else as a local path.
    static std::unique_ptr<PageFetch> Start(std::string url, Callback done, TransferLoop& loop);
    ~PageFetch();
    void Cancel();

    struct Impl;
    explicit PageFetch(std::shared_ptr<Impl> impl);

  private:
    std::shared_ptr<Impl> m_impl;
};
