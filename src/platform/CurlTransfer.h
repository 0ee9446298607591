// One libcurl transfer driven by the thread that reads it: the answer's headers are awaited,
// then the body is pulled in pieces (the transfer pauses while unread bytes pile up). Another
// thread may only call Wakeup, which makes a blocked wait look at its stop flag at once.
// A transfer can instead be driven by a TransferLoop, which gathers its body whole.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/CookieJar.h"
#include "platform/CurlGlobal.h"

// When a transfer gives up on a server that does not deliver.
struct TransferLimits {
    long lowSpeedBytes = 1;      // fewer bytes a second than this ...
    long lowSpeedSeconds = 120;  // ... for this long end the transfer
    long totalMilliseconds = 0;  // the whole transfer, headers and body; 0 = no limit
};

struct TransferOptions {
    std::string url;
    bool acceptCompressed = false;            // send Accept-Encoding and decode the answer
    std::optional<std::uint64_t> rangeStart;  // ask for the bytes from this offset on
    std::string ifRange;                      // with rangeStart: sent as If-Range when not empty
    // A body that ends before its announced end (Content-Length, last chunk) reads as ended
    // instead of failed.
    bool acceptCutBody = false;
    bool headOnly = false;   // a HEAD request (CURLOPT_NOBODY): the answer ends with its headers
    long maxRedirects = 10;  // more redirects than this fail the transfer
    TransferLimits limits;
};

class CurlTransfer;

// How a transfer driven by a TransferLoop gathers its body.
struct GatheredBody {
    std::size_t maxBytes = 0;  // the transfer ends there, as complete, with these bytes
    // Asked once, when the final answer's headers are in: false drops the body, and the
    // transfer is complete (Complete). Null: every body is wanted.
    std::function<bool(const CurlTransfer&)> wanted;
};

class CurlTransfer {
  public:
    explicit CurlTransfer(const TransferOptions& options);
    // A transfer for a TransferLoop (Easy), which tells it when it has Ended; its owner takes
    // it out of the loop before destroying it. WaitForHeaders, Read and Wakeup are not used.
    CurlTransfer(const TransferOptions& options, GatheredBody gathered);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    // Drives the transfer until the headers of the final answer (after redirects) are known
    // or the transfer has ended; false when stop was set meanwhile.
    bool WaitForHeaders(const std::atomic<bool>& stop);
    // Up to size body bytes; 0 at the end of the body, -1 on a transport error (a body cut
    // before its announced end included, unless acceptCutBody) or on stop.
    std::int64_t Read(char* buffer, std::size_t size, const std::atomic<bool>& stop);
    // Read, appending the bytes to text instead of copying them into a buffer first.
    std::int64_t ReadAppending(std::string& text, std::size_t size, const std::atomic<bool>& stop);
    // Thread-safe: interrupts a wait of the driving thread.
    void Wakeup();

    CURL* Easy() const { return m_easy; }
    // The loop's word that the transfer has ended with result.
    void Ended(CURLcode result);
    // The body gathered so far, moved out.
    std::string TakeBody() { return std::move(m_body); }
    // A gathered transfer needs nothing more: its body is not wanted. Its loop ends it (what
    // arrived with the headers is read first, so a short answer keeps its connection).
    bool Complete() const { return m_bodyRefused; }

    bool HeadersReceived() const { return m_headersDone; }
    bool Failed() const;  // ended with a transport error (refused, reset, time-out, cut, ...)
    // Why the transfer brings no whole resource: its transport error (FailureReasons.h), else
    // the status of an http answer other than 200; "" when neither.
    std::string FailureReason() const;
    int Status() const;
    bool IsHttp() const;  // the final answer came over http or https (it has a status)
    std::optional<std::uint64_t> ContentLength() const;
    std::string ContentType() const;
    std::string EffectiveUrl() const;
    // A header of the final answer by its lower-case name; "" when absent.
    std::string Header(const std::string& lowerName) const;

  private:
    template <typename Take>
    std::int64_t ReadWith(std::size_t size, const std::atomic<bool>& stop, Take take);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    bool BodyWanted();
    std::size_t Gather(const char* data, std::size_t bytes);
    void HeaderLine(std::string_view line);
    void EndOfHeaderBlock();
    std::size_t Available() const { return m_body.size() - m_readPos; }
    template <typename Ready>
    bool Drive(Ready ready, const std::atomic<bool>& stop);
    void Perform();
    void Configure(const TransferOptions& options);

    struct HeaderListFree {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };

    std::optional<PooledMulti> m_multi;  // a transfer of its own; none when a loop drives it
    std::optional<GatheredBody> m_gathered;
    bool m_bodyDecided = false;            // gathered: whether the body is wanted has been asked
    bool m_bodyRefused = false;            // gathered: the body was not wanted
    bool m_bodyFull = false;               // gathered: the body reached its limit
    std::shared_ptr<CookieJar> m_cookies;  // the run's jar when the transfer started, or null
    CURL* m_easy;
    std::unique_ptr<curl_slist, HeaderListFree> m_requestHeaders;  // outlives m_easy's use
    bool m_acceptCutBody = false;
    std::map<std::string, std::string> m_block;    // headers of the answer being received
    std::map<std::string, std::string> m_headers;  // headers of the final answer
    long m_blockStatus = 0;
    bool m_headersDone = false;
    bool m_done = false;
    bool m_paused = false;
    CURLcode m_result = CURLE_OK;
    std::string m_body;  // received, m_readPos bytes of it already read
    std::size_t m_readPos = 0;
};
