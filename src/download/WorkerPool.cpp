#include "download/WorkerPool.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <exception>

#include "download/DownloadWorker.h"

namespace {

// Workers yield to the user interface and the scheduler.
void LowerThisThreadsPriority() {
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    ::setpriority(PRIO_PROCESS, tid, ::getpriority(PRIO_PROCESS, tid) + 1);
}

}  // namespace

WorkerPool::~WorkerPool() {
    JoinAll();
}

bool WorkerPool::Start(std::unique_ptr<DownloadWorker> worker, std::function<void()> onEnded) {
    auto ended = std::make_shared<std::atomic<bool>>(false);
    auto body = [worker = std::move(worker), onEnded = std::move(onEnded), ended]() {
        LowerThisThreadsPriority();
        worker->Run();
        if (onEnded)
            onEnded();
        ended->store(true);
    };
    const std::lock_guard lock(m_mutex);
    try {
        m_entries.reserve(m_entries.size() + 1);  // so the push below cannot throw
        std::thread thread(std::move(body));
        m_entries.push_back(Entry{std::move(thread), ended});
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void WorkerPool::JoinFinished() {
    std::vector<Entry> finished;
    {
        const std::lock_guard lock(m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->ended->load()) {
                finished.push_back(std::move(*it));
                it = m_entries.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& entry : finished)
        entry.thread.join();
}

void WorkerPool::JoinAll() {
    std::vector<Entry> all;
    {
        const std::lock_guard lock(m_mutex);
        all.swap(m_entries);
    }
    for (auto& entry : all)
        entry.thread.join();
}

int WorkerPool::Count() const {
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(m_entries.size());
}
