/*
 * Runs one commit at a time on a shared job thread and keeps its result until collected. Start
 * moves the writes into the job, the job stores them with the commit's verdict in m_finished, and
 * TakeFinished empties that again. Another Start needs both the job ended and its result taken.
 */
#include "download/BackgroundCommit.h"

#include <memory>
#include <utility>

#include "platform/JobThreads.h"

BackgroundCommit::~BackgroundCommit() {
    Wait();
}

bool BackgroundCommit::Busy() const {
    const std::lock_guard lock(m_mutex);
    return m_running || m_finished.has_value();
}

bool BackgroundCommit::Start(TickWrites& writes, Commit commit, std::function<void()> done) {
    {
        const std::lock_guard lock(m_mutex);
        if (m_running || m_finished)
            return false;
        m_running = true;
    }
    auto handed = std::make_shared<TickWrites>(std::move(writes));
    const bool queued = JobThreads::Shared().Run(
        [this, handed, commit = std::move(commit), done = std::move(done)] {
            const bool committed = commit(*handed);
            {
                const std::lock_guard lock(m_mutex);
                m_finished = Finished{std::move(*handed), committed};
            }
            // Before the end is signalled: whoever waits for it may end the owner of done.
            if (done)
                done();
            const std::lock_guard lock(m_mutex);
            m_running = false;
            // Notified under the lock, so Wait, and the destructor with it, cannot return before
            // notify_all is done.
            m_ended.notify_all();
        });
    if (queued)
        return true;
    // The job was not queued, so handed still holds the writes.
    writes = std::move(*handed);
    const std::lock_guard lock(m_mutex);
    m_running = false;
    return false;
}

std::optional<BackgroundCommit::Finished> BackgroundCommit::TakeFinished() {
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_finished, std::nullopt);
}

void BackgroundCommit::Wait() {
    std::unique_lock lock(m_mutex);
    m_ended.wait(lock, [this] { return !m_running; });
}
