// The download slots: what each of the 200 slots is doing, shared by the scheduler, the
// workers, the run control and the front-end. While a slot's result is SLOT_RUNNING only its worker
// writes the slot; otherwise only the scheduler (or the run control between runs) does.
// The texts sit behind a small lock per slot, so a reader always gets a consistent copy. The
// byte counts of a transfer are kept apart in atomics, so a worker counts its bytes without
// a lock; the progress text is made from them when a front-end reads the slot.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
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

// The slot's status texts. A failed slot says why after its "failed": "failed: 404".
inline constexpr std::string_view kStatusDownloading = "downloading";
inline constexpr std::string_view kStatusComplete = "Complete";
inline constexpr std::string_view kStatusFailed = "failed";
// A slot whose download waits for a free place at its host (the per-host limits).
inline constexpr std::string_view kStatusWaitingForHost = "waiting for host";
// A slot whose server asked to slow down: "waiting 30 s (server busy)".
std::string WaitingStatus(long seconds);

struct SlotTexts {
    std::string url;   // the stored FileURL, never with credentials
    std::string type;  // extension without the dot
    // "", "downloading", WaitingStatus, kStatusWaitingForHost, "Complete", "failed" or
    // "failed: " + reason
    std::string status;
    std::string progress;  // "", or "%d bytes of %d "

    bool operator==(const SlotTexts&) const = default;
};

// The byte counts behind a slot's progress text.
struct SlotBytes {
    bool shown = false;        // false: no transfer yet, the progress text is empty
    std::uint64_t total = 0;   // bytes of the file so far
    std::uint64_t length = 0;  // the size the server reported, 0 when it gave none

    bool operator==(const SlotBytes&) const = default;
};

// A slot's texts with the counts its progress text was made from, read together.
struct SlotReading {
    SlotTexts texts;
    SlotBytes bytes;
};

// "failed: " + reason ("failed" alone for no reason), cut to the slot's 49 characters.
std::string FailedStatus(std::string_view reason);
// True for "failed" with or without its reason.
bool IsFailedStatus(std::string_view status);

// "%d bytes of %d " (trailing blank) with total and the greater of length and total, cut to
// the slot's 49 characters.
std::string ProgressText(std::uint64_t total, std::uint64_t length);

// One slot's texts. Only one thread writes a slot at a time (see SlotTable); any thread reads.
class DownloadSlot {
  public:
    // The texts as they are now; the progress text is made from the byte counts here.
    SlotTexts Snapshot() const { return Read().texts; }
    // The texts and the byte counts behind the progress text, as one consistent copy.
    SlotReading Read() const;

    void SetUrl(std::string_view url);
    void SetStatus(std::string_view status);
    // Sets the progress (the byte counts) and the status together, so no reader sees one
    // without the other.
    void SetProgress(std::uint64_t total, std::uint64_t length, std::string_view status);
    // The byte counts of a transfer under way, the status unchanged: no lock, no allocation.
    void CountBytes(std::uint64_t total, std::uint64_t length);
    // The worker's start: its type, an empty status and progress, no failure.
    void BeginDownload(std::string_view type);
    // The download failed for reason (the last attempt's): the status says so.
    void SetFailed(std::string_view reason);
    // The reason of the last SetFailed since the download began; "" for none.
    std::string FailureReason() const;
    void Clear();

  private:
    using Counts = SlotBytes;
    // A sequence lock for the single writer: the sequence is odd while the counts change, and
    // a reader takes the counts again until it read them between two equal even sequences.
    void StoreCounts(const Counts& counts);
    Counts LoadCounts() const;

    mutable std::mutex m_mutex;
    SlotTexts m_texts;      // under m_mutex; its progress stays empty
    std::string m_failure;  // under m_mutex
    std::atomic<std::uint32_t> m_sequence{0};
    std::atomic<bool> m_shown{false};
    std::atomic<std::uint64_t> m_total{0};
    std::atomic<std::uint64_t> m_length{0};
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
