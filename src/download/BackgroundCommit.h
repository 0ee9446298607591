// A commit of the scheduler's that no worker's start waits for (the paths claimed ahead of the
// slots, the outcomes of slots that rows took again), made on a job thread while the scheduler
// goes on starting workers. One at a time. What it wrote is handed back to the scheduler's
// thread, which alone keeps the file rows it has read.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

#include "download/TickPlan.h"

class BackgroundCommit {
  public:
    // Writes them and returns whether they are committed; runs on the job thread.
    using Commit = std::function<bool(const TickWrites&)>;

    struct Finished {
        TickWrites writes;
        bool committed = false;
    };

    BackgroundCommit() = default;
    // Waits for the commit under way.
    ~BackgroundCommit();
    BackgroundCommit(const BackgroundCommit&) = delete;
    BackgroundCommit& operator=(const BackgroundCommit&) = delete;

    // True from Start until its finished commit has been taken.
    bool Busy() const;
    // Hands writes to a job thread, which commits them and then calls done. False, with writes
    // left as they were, when one is busy already or no job thread could take them.
    bool Start(TickWrites& writes, Commit commit, std::function<void()> done);
    // The commit that has finished, once; none while it is under way or when none was started.
    std::optional<Finished> TakeFinished();
    // Waits until the commit under way has finished (it may then be taken).
    void Wait();

  private:
    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_running = false;              // under m_mutex: the job has not ended yet
    std::optional<Finished> m_finished;  // under m_mutex
};
