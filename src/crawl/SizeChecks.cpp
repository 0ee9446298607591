#include "crawl/SizeChecks.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "crawl/PageAddress.h"
#include "platform/Network.h"
#include "platform/Url.h"
#include "run/HostLimiter.h"
#include "run/SizeAnswers.h"

namespace {

// Stored URLs are canonical, so their scheme is in lower case.
bool IsHttpUrl(std::string_view url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

// Each request first takes a place at the URL's host; a stop during that wait leaves the
// length unknown.
std::optional<std::uint64_t> AskLength(HttpSession& session, const std::string& url,
                                       HostLimiter& hosts, const std::stop_token& stop) {
    const std::string host = HostKeyOf(url);
    if (IsHttpUrl(url)) {
        const HostLimiter::Place place = hosts.Take(host, stop);
        if (!place)
            return std::nullopt;
        const std::shared_ptr<HttpRequest> head = session.OpenUrl(url, RequestKind::SizeHead);
        // A server that does not answer at all would not answer the GET either: the question
        // keeps to its one time limit.
        if (!head)
            return std::nullopt;
        const std::optional<std::uint64_t> length =
            head->Status() == 200 ? head->ContentLength() : std::nullopt;
        head->Close();
        if (length)
            return length;
    }
    const HostLimiter::Place place = hosts.Take(host, stop);
    if (!place)
        return std::nullopt;
    const std::shared_ptr<HttpRequest> request = session.OpenUrl(url, RequestKind::SizeCheck);
    if (!request)
        return std::nullopt;
    const std::optional<std::uint64_t> length = request->ContentLength();
    request->Close();
    return length;
}

// Shared by the workers of one CheckFileSizes call: they ask for the URLs of asked, which
// this call has claimed in the run's answers.
struct SizeCheckRun {
    SizeCheckRun(const std::vector<std::string>& urls, const ProjectRecord& project,
                 SizeAnswers& answers, HostLimiter& hosts, std::stop_token stop)
        : urls(urls),
          project(project),
          answers(answers),
          hosts(hosts),
          stop(std::move(stop)),
          verdicts(urls.size(), SIZE_UNKNOWN) {}

    const std::vector<std::string>& urls;
    const ProjectRecord& project;
    SizeAnswers& answers;
    HostLimiter& hosts;
    const std::stop_token stop;
    std::vector<SizeVerdict> verdicts;
    std::vector<std::size_t> asked;  // indexes into urls
    std::vector<char> settled;       // per entry of asked
    std::atomic<std::size_t> next{0};
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable finished;
    int running = 0;
    std::vector<std::shared_ptr<HttpSession>> sessions;

    void Work(const std::shared_ptr<HttpSession>& session) {
        for (std::size_t k = next++; k < asked.size() && !cancelled; k = next++) {
            const std::size_t i = asked[k];
            const SizeVerdict verdict =
                JudgeSize(AskLength(*session, LoadUrlFor(urls[i], project), hosts, stop), project);
            verdicts[i] = verdict;
            if (cancelled)
                break;  // the answer may be cut short: it is not kept for the run
            answers.Settle(urls[i], verdict);
            settled[k] = 1;
        }
        const std::lock_guard lock(mutex);
        --running;
        finished.notify_all();
    }

    // Waits for every worker; closes their sessions when stop is requested meanwhile (on
    // the thread that requests it), which ends their requests at once.
    void WaitFor() {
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

    // Claims never answered go back, so that another page may ask for them.
    void AbandonUnsettled() {
        for (std::size_t k = 0; k < asked.size(); ++k) {
            if (settled[k] == 0)
                answers.Abandon(urls[asked[k]]);
        }
    }
};

}  // namespace

std::vector<SizeVerdict> CheckFileSizes(const std::vector<std::string>& urls,
                                        const ProjectRecord& project, SizeAnswers& answers,
                                        HostLimiter& hosts, std::stop_token stop) {
    SizeCheckRun run(urls, project, answers, hosts, stop);
    if (urls.empty() || !HasSizeLimits(project)) {
        std::fill(run.verdicts.begin(), run.verdicts.end(), SIZE_WITHIN);
        return run.verdicts;
    }
    std::vector<std::size_t> pending;  // asked for by another page right now
    for (std::size_t i = 0; i < urls.size(); ++i) {
        int known = SIZE_UNKNOWN;
        switch (answers.Take(urls[i], known)) {
            case SizeAnswers::Claim::Known:
                run.verdicts[i] = static_cast<SizeVerdict>(known);
                break;
            case SizeAnswers::Claim::Mine:
                run.asked.push_back(i);
                break;
            case SizeAnswers::Claim::Pending:
                pending.push_back(i);
                break;
        }
    }
    run.settled.assign(run.asked.size(), 0);
    if (!run.asked.empty()) {
        // The workers are joined only after WaitFor, so that a stop can close their requests.
        std::vector<std::jthread> threads;
        {
            const std::lock_guard lock(run.mutex);
            const std::size_t workers =
                std::min<std::size_t>(run.asked.size(), kParallelSizeChecks);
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
        run.WaitFor();
        threads.clear();
        run.AbandonUnsettled();
    }
    // The questions of this page went out first, so no two pages wait for each other.
    for (const std::size_t i : pending) {
        if (const std::optional<int> answer = answers.Await(urls[i], stop))
            run.verdicts[i] = static_cast<SizeVerdict>(*answer);
        else if (!stop.stop_requested())
            run.verdicts[i] = CheckFileSize(urls[i], project, answers, hosts, stop);  // given back
    }
    return run.verdicts;
}

SizeVerdict CheckFileSize(const std::string& url, const ProjectRecord& project,
                          SizeAnswers& answers, HostLimiter& hosts, std::stop_token stop) {
    return CheckFileSizes({url}, project, answers, hosts, std::move(stop)).front();
}
