// The download slots: what each of the 200 slots is doing, shared by the scheduler, the
// workers, the run control and the front-end. While a slot's result is SLOT_RUNNING only its worker
// writes the slot; otherwise only the scheduler (or the run control between runs) does.
// The texts sit behind a small lock per slot, so a reader always gets a consistent copy.
#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

#include "run/SlotHandle.h"

class HttpSession;
class HttpRequest;

constexpr int MAX_SLOTS = 200;

enum SlotResultCode : int { SLOT_IDLE = 0, SLOT_RUNNING = 1, SLOT_FAILED = 2, SLOT_DONE = 3 };

// Longest texts the slot fields hold (the list's fixed columns, NUL excluded).
constexpr std::size_t kSlotUrlChars = 254;
constexpr std::size_t kSlotTypeChars = 20;
constexpr std::size_t kSlotStatusChars = 49;
constexpr std::size_t kSlotProgressChars = 49;

// The slot's status texts.
inline constexpr std::string_view kStatusDownloading = "downloading";
inline constexpr std::string_view kStatusComplete = "Complete";
inline constexpr std::string_view kStatusFailed = "failed";

struct SlotTexts {
    std::string url;       // the stored FileURL, never with credentials
    std::string type;      // extension without the dot
    std::string status;    // "", "downloading", "Complete" or "failed"
    std::string progress;  // "", or "%d bytes of %d "

    bool operator==(const SlotTexts&) const = default;
};

class DownloadSlot {
  public:
    SlotTexts Snapshot() const;

    void SetUrl(std::string_view url);
    void SetStatus(std::string_view status);
    // Sets the progress and the status together, so no reader sees one without the other.
    void SetProgress(std::string_view progress, std::string_view status);
    // The worker's start: its type, an empty status and progress.
    void BeginDownload(std::string_view type);
    void Clear();

  private:
    mutable std::mutex m_mutex;
    SlotTexts m_texts;
};

// The slots of the run control: they outlive every run, so a front-end may read a slot's
// texts whenever it is told that the slot changed.
class SlotTable {
  public:
    SlotTable() = default;
    SlotTable(const SlotTable&) = delete;
    SlotTable& operator=(const SlotTable&) = delete;

    std::array<DownloadSlot, MAX_SLOTS> texts;
    std::array<std::atomic<int>, MAX_SLOTS> result{};
    std::array<std::atomic<int>, MAX_SLOTS> row{};  // file row index of the slot
    std::array<SlotHandle<HttpSession>, MAX_SLOTS> session;
    std::array<SlotHandle<HttpRequest>, MAX_SLOTS> request;

    void ResetResults();         // every result to SLOT_IDLE (start of every run)
    void ClearTexts();           // empties the four texts of every slot (a new project)
    void CloseRunningHandles();  // closes the handles of the slots whose result is SLOT_RUNNING
    bool AnyRunning() const;
};
