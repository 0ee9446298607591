// The size answers of one run: for each URL that was asked for its size, the verdict it got,
// so that no URL is asked twice in a run however many pages show it. A URL whose answer is
// on its way is claimed by the thread that asks for it; another thread that needs the same
// URL meanwhile waits for that answer instead of sending a request of its own. Thread-safe.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_map>

class SizeAnswers {
  public:
    enum class Claim {
        Known,    // the answer is in: verdict holds it
        Mine,     // nobody asked yet: the caller asks, then calls Settle (or Abandon)
        Pending,  // another thread is asking: Await gives its answer
    };
    // Claim::Known fills verdict.
    Claim Take(const std::string& url, int& verdict);
    // The answer for a URL this thread claimed; wakes the threads that wait for it.
    void Settle(const std::string& url, int verdict);
    // A claimed URL whose answer did not come (the run is stopping): the next Take claims it.
    void Abandon(const std::string& url);
    // The answer of a pending URL; nullopt when stop came first or the claim was abandoned.
    std::optional<int> Await(const std::string& url, std::stop_token stop);

    // The answer when it is in, without waiting.
    std::optional<int> Find(const std::string& url) const;

  private:
    mutable std::mutex m_mutex;
    std::condition_variable_any m_settled;
    std::unordered_map<std::string, std::optional<int>> m_answers;  // nullopt: claimed
};
