// The asynchronous page fetch of a page load: the caller's transfer loop loads a page from a
// server, a thread of the shared job threads reads a local one, and the result goes to the
// callback, unless the fetch was cancelled first.
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/CurlTransfer.h"
#include "platform/FailureReasons.h"
#include "platform/JobThreads.h"
#include "platform/Network.h"
#include "platform/TransferLoop.h"
#include "platform/Url.h"

namespace {

constexpr std::size_t kMaxPageBytes = 32u * 1024 * 1024;
constexpr std::size_t kReadPiece = 64 * 1024;  // the first room for a local file of unknown size

bool IsHtmlType(std::string_view contentType) {
    std::string type(contentType.substr(0, contentType.find(';')));
    type.erase(std::remove_if(type.begin(), type.end(),
                              [](unsigned char c) { return std::isspace(c) != 0; }),
               type.end());
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return type == "text/html" || type == "application/xhtml+xml";
}

bool IsNetworkUrl(std::string_view url) {
    const UrlScheme scheme = SchemeOf(url);
    return scheme == SCHEME_HTTP || scheme == SCHEME_HTTPS || scheme == SCHEME_FTP;
}

// A file: URL names its path; anything else is taken as a path as it stands.
std::filesystem::path LocalPath(const std::string& url) {
    if (SchemeOf(url) == SCHEME_FILE) {
        return QUrl(QString::fromStdString(url)).toLocalFile().toStdString();
    }
    return url;
}

PageResult LoadLocal(const std::string& url) {
    PageResult result;
    result.finalUrl = url;
    const std::filesystem::path path = LocalPath(url);
    std::error_code error;
    std::ifstream file(path, std::ios::binary);
    if (!std::filesystem::is_regular_file(path, error) || !file) {
        const bool exists = std::filesystem::exists(path, error);
        result.failure = std::string(exists ? kReasonUnreadableFile : kReasonNoSuchFile);
        return result;
    }
    // Room for the file as it is now and one byte more, to see it grow; a file that grew gets
    // twice the room, up to the limit.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    std::size_t room =
        error ? kReadPiece
              : static_cast<std::size_t>(std::min<std::uintmax_t>(size + 1, kMaxPageBytes));
    for (;;) {
        const std::size_t read = result.body.size();
        result.body.resize(room);
        file.read(result.body.data() + read, static_cast<std::streamsize>(room - read));
        if (file.bad()) {
            result.body.clear();
            result.failure = std::string(kReasonUnreadableFile);
            return result;
        }
        result.body.resize(read + static_cast<std::size_t>(file.gcount()));
        if (result.body.size() < room || room == kMaxPageBytes)
            break;
        room = std::min(room * 2, kMaxPageBytes);
    }
    result.body.shrink_to_fit();
    result.outcome = PageResult::Outcome::Complete;
    return result;
}

TransferOptions PageTransferOptions(const std::string& url) {
    TransferOptions options;
    options.url = url;
    options.acceptCompressed = true;
    options.acceptCutBody = true;  // a page cut short is walked as far as it came
    return options;
}

// The page result of an answer whose headers are in; false when its body is not read: the
// transfer failed, the status is 500 or more, or the body is not HTML.
bool DescribeAnswer(const CurlTransfer& current, PageResult& result) {
    result.finalUrl = current.EffectiveUrl();
    result.status = current.Status();
    result.contentType = current.ContentType();
    result.retryAfter = current.Header("retry-after");
    // An error page below 500 (a 404) is walked all the same; its status is still the page's
    // failure.
    if (current.Failed() || result.status >= 400) {
        result.failure = current.FailureReason();
    }
    if (current.Failed() || result.status >= 500) {
        return false;
    }
    if (!result.contentType.empty() && !IsHtmlType(result.contentType)) {
        result.outcome = PageResult::Outcome::NotHtml;  // the body is never read
        return false;
    }
    return true;
}

}  // namespace

struct PageFetch::Impl {
    std::string url;
    Callback done;
    std::atomic<bool> cancelled{false};

    // A page from a server, on the owner's loop: everything happens on the owner's thread.
    TransferLoop* loop = nullptr;
    std::unique_ptr<CurlTransfer> transfer;

    void StartOnLoop(const std::shared_ptr<Impl>& self) {
        GatheredBody gathered{.maxBytes = kMaxPageBytes, .wanted = [](const CurlTransfer& t) {
                                  PageResult head;
                                  return DescribeAnswer(t, head);
                              }};
        transfer = std::make_unique<CurlTransfer>(PageTransferOptions(url), std::move(gathered));
        loop->Add(
            transfer->Easy(), [self](CURLcode code) { self->EndOnLoop(code); },
            [current = transfer.get()] { return current->Complete(); });
    }
    void EndOnLoop(CURLcode code) {
        const std::unique_ptr<CurlTransfer> current = std::move(transfer);
        current->Ended(code);
        PageResult result;
        if (DescribeAnswer(*current, result)) {
            result.body = current->TakeBody();
            result.outcome = PageResult::Outcome::Complete;
        }
        done(std::move(result));
    }

    // A local page, on a job thread.
    std::mutex mutex;  // guards the rest
    std::condition_variable finishedChanged;
    std::thread::id runner;
    bool finished = false;

    void ReadOnJobThread() {
        {
            std::lock_guard lock(mutex);
            runner = std::this_thread::get_id();
        }
        if (!cancelled.load()) {
            PageResult result = LoadLocal(url);
            if (!cancelled.load()) {
                done(std::move(result));
            }
        }
        std::lock_guard lock(mutex);
        finished = true;
        finishedChanged.notify_all();
    }

    // Called by the owner of the fetch (never by two threads at once).
    void Cancel() {
        cancelled = true;
        if (loop != nullptr) {
            if (transfer)
                loop->Remove(transfer->Easy());
            transfer.reset();
            return;
        }
        std::unique_lock lock(mutex);
        if (runner == std::this_thread::get_id()) {
            return;  // cancelled from its own callback: it ends right after
        }
        finishedChanged.wait(lock, [this] { return finished; });
    }
};

std::unique_ptr<PageFetch> PageFetch::Start(std::string url, Callback done, TransferLoop& loop) {
    InitNetwork();
    auto impl = std::make_shared<Impl>();
    impl->url = std::move(url);
    impl->done = std::move(done);
    if (IsNetworkUrl(impl->url)) {
        impl->loop = &loop;
        impl->StartOnLoop(impl);
    } else if (!JobThreads::Shared().Run([impl] { impl->ReadOnJobThread(); })) {
        return nullptr;
    }
    return std::make_unique<PageFetch>(impl);
}

PageFetch::PageFetch(std::shared_ptr<Impl> impl) : m_impl(std::move(impl)) {}

PageFetch::~PageFetch() {
    Cancel();
}

void PageFetch::Cancel() {
    m_impl->Cancel();
}
