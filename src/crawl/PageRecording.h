// The walk and the recording of one loaded page, on one of the shared job threads, while its
// crawler already loads its next page: at Internet latency a crawler's network wait then no
// longer adds the walk's time to every page. The page's link stays in work until the
// recording has ended, so no crawler takes the crawl for over while it runs.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "crawl/PageLoad.h"

class PageRecording {
  public:
    // Walks and records load's page (a page at depth, the link of row) on a job thread, then
    // calls ended there with the outcome, just before the end is seen by Wait and Ended. When
    // no thread can be had, it does all of that before it returns.
    static std::unique_ptr<PageRecording> Start(std::unique_ptr<PageLoad> load, int depth, int row,
                                                std::function<void(LoadResult)> ended);
    // Waits for the recording's end.
    ~PageRecording();
    PageRecording(const PageRecording&) = delete;
    PageRecording& operator=(const PageRecording&) = delete;

    // Blocks until the recording has ended (briefly, once ended has been called); its outcome
    // (LoadResult::Ok when the page was walked) then.
    LoadResult Wait();
    bool Ended() const;
    int row() const { return m_row; }

    struct State;
    PageRecording(std::shared_ptr<State> state, int row);

  private:
    std::shared_ptr<State> m_state;
    const int m_row;
};
