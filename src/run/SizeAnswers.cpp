/*
 * Keeps one map entry per URL in three states: absent means unasked, an empty optional means
 * claimed, and a value is the verdict. Take moves a URL from the first state to the second, Settle
 * to the third, and Abandon back to the first.
 */
#include "run/SizeAnswers.h"

SizeAnswers::Claim SizeAnswers::Take(const std::string& url, int& verdict) {
    const std::lock_guard lock(m_mutex);
    const auto [entry, inserted] = m_answers.try_emplace(url);
    if (inserted)
        return Claim::Mine;
    if (!entry->second)
        return Claim::Pending;
    verdict = *entry->second;
    return Claim::Known;
}

void SizeAnswers::Settle(const std::string& url, int verdict) {
    {
        const std::lock_guard lock(m_mutex);
        m_answers[url] = verdict;
    }
    // One condition variable serves the waiters of all URLs, so waking a single thread could pick
    // one that waits for another URL.
    m_settled.notify_all();
}

void SizeAnswers::Abandon(const std::string& url) {
    {
        const std::lock_guard lock(m_mutex);
        const auto entry = m_answers.find(url);
        // A verdict that is already in stays.
        if (entry != m_answers.end() && !entry->second)
            m_answers.erase(entry);
    }
    m_settled.notify_all();
}

std::optional<int> SizeAnswers::Await(const std::string& url, std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    std::optional<int> answer;
    // If another thread claims an abandoned URL again before this one wakes, the wait goes on for
    // the new claim.
    m_settled.wait(lock, stop, [&] {
        const auto entry = m_answers.find(url);
        if (entry == m_answers.end())
            return true;  // abandoned
        answer = entry->second;
        return answer.has_value();
    });
    return answer;
}

std::optional<int> SizeAnswers::Find(const std::string& url) const {
    const std::lock_guard lock(m_mutex);
    const auto entry = m_answers.find(url);
    if (entry == m_answers.end())
        return std::nullopt;
    return entry->second;
}
