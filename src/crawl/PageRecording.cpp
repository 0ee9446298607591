#include "crawl/PageRecording.h"

#include <utility>

#include "platform/JobThreads.h"

struct PageRecording::State {
    std::mutex mutex;
    std::condition_variable endedChanged;
    bool ended = false;  // the rest under mutex too
    LoadResult result = LoadResult::NotComplete;
};

std::unique_ptr<PageRecording> PageRecording::Start(std::unique_ptr<PageLoad> load, int depth,
                                                    int row,
                                                    std::function<void(LoadResult)> ended) {
    auto state = std::make_shared<State>();
    // The job owns the load: the page's body goes with the job, whoever waits for it.
    std::shared_ptr<PageLoad> page(std::move(load));
    const std::function<void()> job = [state, page, depth, row, ended] {
        const LoadResult result = page->Walk(depth, row);
        page->Release();
        // Told before the end is seen: whoever waits for the end may let the told one go.
        ended(result);
        const std::lock_guard lock(state->mutex);
        state->ended = true;
        state->result = result;
        state->endedChanged.notify_all();
    };
    if (!JobThreads::Shared().Run(job))
        job();  // no thread to be had: recorded here and now
    return std::make_unique<PageRecording>(std::move(state), row);
}

PageRecording::PageRecording(std::shared_ptr<State> state, int row)
    : m_state(std::move(state)), m_row(row) {}

PageRecording::~PageRecording() {
    Wait();
}

LoadResult PageRecording::Wait() {
    std::unique_lock lock(m_state->mutex);
    m_state->endedChanged.wait(lock, [this] { return m_state->ended; });
    return m_state->result;
}

bool PageRecording::Ended() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->ended;
}
