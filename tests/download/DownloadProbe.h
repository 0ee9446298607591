// Test helpers of the download engine: a recording receiver in place of the list view,
// a scratch directory, file helpers and a bounded wait.
#pragma once

#include "support/WaitFor.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "run/EngineEvents.h"
#include "run/SlotTable.h"

struct SlotNotice {
    int slot;
    SlotTexts texts;  // the slot's texts when the notice came
};

// Records every notice with a copy of the slot's texts at that moment.
class RecordingReceiver final : public EngineEvents {
  public:
    // Copies the texts of the slots of that table.
    explicit RecordingReceiver(const SlotTable& slots) : m_slots(slots) {}

    void PostSlotChanged(int slot) override;
    void PostProjectDone(int maxDownloads) override;
    bool ShowAccomplished(std::stop_token stop) override;
    void PostDoneCaption(const std::string& title) override;

    // ShowAccomplished acknowledges at once unless held; a held box waits for a stop.
    void HoldAccomplished() { m_hold.store(true); }

    std::vector<SlotTexts> TextsOf(int slot) const;
    std::vector<int> ProjectDone() const;
    std::vector<std::string> Captions() const;
    int AccomplishedShown() const { return m_accomplished.load(); }

  private:
    const SlotTable& m_slots;
    mutable std::mutex m_mutex;
    std::vector<SlotNotice> m_notices;
    std::vector<int> m_projectDone;
    std::vector<std::string> m_captions;
    std::atomic<bool> m_hold{false};
    std::atomic<int> m_accomplished{0};
};

// A fresh directory under the system's temporary directory, removed at the end.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
// The download's origin attribute of a local file, read and written behind the worker's back;
// "" when it has none.
std::string OriginAttribute(const std::string& path);
void SetOriginAttribute(const std::string& path, const std::string& origin);
// A body of n bytes that differ from position to position.
std::string PatternBytes(std::size_t n);
