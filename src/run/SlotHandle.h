// One published handle of a download attempt (the session or the request), shared by the
// worker that opened it and the stop of the run, which may close it from another thread.
// Whoever takes the handle out closes it, so it is closed once; the shared ownership keeps it
// alive for every thread that still holds it.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

template <class Handle>
class SlotHandle {
  public:
    void Publish(std::shared_ptr<Handle> handle) {
        const std::lock_guard lock(m_mutex);
        m_handle = std::move(handle);
    }

    // Removes the handle from the table and returns it (null when none is published).
    std::shared_ptr<Handle> Take() {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_handle, nullptr);
    }

    // Takes the handle out and closes it; nothing happens when it was already taken.
    void CloseIfPublished() {
        if (const auto handle = Take())
            handle->Close();
    }

    bool IsPublished() const {
        const std::lock_guard lock(m_mutex);
        return m_handle != nullptr;
    }

  private:
    mutable std::mutex m_mutex;
    std::shared_ptr<Handle> m_handle;
};
