#include "crawl/SizeChecks.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "crawl/PageAddress.h"
#include "platform/Network.h"

namespace {

SizeVerdict RequestSize(HttpSession& session, const std::string& url,
                        const ProjectRecord& project) {
    const std::shared_ptr<HttpRequest> request =
        session.OpenUrl(LoadUrlFor(url, project), RequestKind::SizeCheck);
    if (!request)
        return JudgeSize(std::nullopt, project);
    const SizeVerdict verdict = JudgeSize(request->ContentLength(), project);
    request->Close();
    return verdict;
}

// Shared by the workers of one CheckFileSizes call.
struct SizeCheckRun {
    SizeCheckRun(const std::vector<std::string>& urls, const ProjectRecord& project)
        : urls(urls), project(project), verdicts(urls.size(), SIZE_UNKNOWN) {}

    const std::vector<std::string>& urls;
    const ProjectRecord& project;
    std::vector<SizeVerdict> verdicts;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable finished;
    int running = 0;
    std::vector<std::shared_ptr<HttpSession>> sessions;

    void Work(const std::shared_ptr<HttpSession>& session) {
        for (std::size_t i = next++; i < urls.size() && !cancelled; i = next++) {
            verdicts[i] = RequestSize(*session, urls[i], project);
        }
        const std::lock_guard lock(mutex);
        --running;
        finished.notify_all();
    }

    // Waits for every worker; closes their sessions when stop is requested meanwhile (on
    // the thread that requests it), which ends their requests at once.
    void WaitFor(std::stop_token stop) {
        const std::stop_callback onStop(stop, [this] {
            if (cancelled.exchange(true))
                return;
            const std::lock_guard lock(mutex);
            for (const auto& session : sessions)
                session->Close();
        });
        std::unique_lock lock(mutex);
        finished.wait(lock, [this] { return running == 0; });
    }
};

}  // namespace

SizeVerdict CheckFileSize(const std::string& url, const ProjectRecord& project) {
    if (!HasSizeLimits(project))
        return SIZE_WITHIN;
    const std::shared_ptr<HttpSession> session = HttpSession::Open();
    if (!session)
        return SIZE_UNKNOWN;
    return RequestSize(*session, url, project);
}

std::vector<SizeVerdict> CheckFileSizes(const std::vector<std::string>& urls,
                                        const ProjectRecord& project, std::stop_token stop) {
    SizeCheckRun run(urls, project);
    if (urls.empty() || !HasSizeLimits(project)) {
        std::fill(run.verdicts.begin(), run.verdicts.end(), SIZE_WITHIN);
        return run.verdicts;
    }
    const std::size_t workers = std::min<std::size_t>(urls.size(), kParallelSizeChecks);
    std::vector<std::jthread> threads;
    {
        const std::lock_guard lock(run.mutex);
        for (std::size_t i = 0; i < workers; ++i) {
            std::shared_ptr<HttpSession> session = HttpSession::Open();
            if (!session)
                break;
            try {
                threads.emplace_back([&run, session] { run.Work(session); });
            } catch (const std::system_error&) {
                break;  // no more threads: the ones started share the work
            }
            run.sessions.push_back(session);
            ++run.running;
        }
    }
    run.WaitFor(std::move(stop));
    return run.verdicts;
}
