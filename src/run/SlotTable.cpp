/*
 * Holds what the front-ends show of the download slots and lets a stop close the handles of
 * running ones. Texts change under the slot's mutex, while byte counts go through a sequence
 * counter so that CountBytes can update them without locking. Read combines both into one
 * consistent copy.
 */
#include "run/SlotTable.h"

#include <algorithm>
#include <thread>

#include "platform/Network.h"

namespace {

std::string Cut(std::string_view text, std::size_t limit) {
    return std::string(text.substr(0, limit));
}

}  // namespace

std::string ProgressText(std::uint64_t total, std::uint64_t length) {
    // The larger number is shown as the length, so 500 bytes received with a length of 0 read "500
    // bytes of 500 ".
    std::string text =
        std::to_string(total) + " bytes of " + std::to_string(std::max(length, total)) + " ";
    if (text.size() > kSlotProgressChars)
        text.resize(kSlotProgressChars);
    return text;
}

std::string WaitingStatus(long seconds) {
    return "waiting " + std::to_string(seconds) + " s (server busy)";
}

std::string FailedStatus(std::string_view reason) {
    if (reason.empty())
        return std::string(kStatusFailed);
    return Cut(std::string(kStatusFailed) + ": " + std::string(reason), kSlotStatusChars);
}

bool IsFailedStatus(std::string_view status) {
    // Requiring ": " after the prefix keeps out a status that merely begins with the same letters.
    return status == kStatusFailed ||
           (status.starts_with(kStatusFailed) && status.substr(kStatusFailed.size(), 2) == ": ");
}

// The counts and the status that a locked writer set together are read under the same lock.
SlotReading DownloadSlot::Read() const {
    SlotReading reading;
    {
        const std::lock_guard lock(m_mutex);
        reading.texts = m_texts;
        reading.bytes = LoadCounts();
    }
    // The text is formatted from the copy, after the lock is released, so writers are not held up
    // by it.
    if (reading.bytes.shown)
        reading.texts.progress = ProgressText(reading.bytes.total, reading.bytes.length);
    return reading;
}

// The sequence is odd while the counts are being written, for example 4, then 5, then 6. The steps
// are separate loads and stores, so two calls on one slot must not overlap; CountBytes takes no
// lock, and its caller has to ensure this.
void DownloadSlot::StoreCounts(const Counts& counts) {
    const std::uint32_t sequence = m_sequence.load();
    m_sequence.store(sequence + 1);
    m_shown.store(counts.shown);
    m_total.store(counts.total);
    m_length.store(counts.length);
    m_sequence.store(sequence + 2);
}

DownloadSlot::Counts DownloadSlot::LoadCounts() const {
    for (;;) {
        const std::uint32_t before = m_sequence.load();
        if ((before & 1U) != 0) {
            std::this_thread::yield();
            continue;
        }
        const Counts counts{m_shown.load(), m_total.load(), m_length.load()};
        // A reader that started at 4 and now finds 6 may have mixed old and new counts, so it
        // reads again.
        if (m_sequence.load() == before)
            return counts;
    }
}

void DownloadSlot::SetUrl(std::string_view url) {
    const std::lock_guard lock(m_mutex);
    m_texts.url = Cut(url, kSlotUrlChars);
}

void DownloadSlot::SetStatus(std::string_view status) {
    const std::lock_guard lock(m_mutex);
    m_texts.status = Cut(status, kSlotStatusChars);
}

void DownloadSlot::SetProgress(std::uint64_t total, std::uint64_t length, std::string_view status) {
    const std::lock_guard lock(m_mutex);
    StoreCounts(Counts{true, total, length});
    m_texts.status = Cut(status, kSlotStatusChars);
}

void DownloadSlot::CountBytes(std::uint64_t total, std::uint64_t length) {
    StoreCounts(Counts{true, total, length});
}

// The URL stays, unlike in Clear; the previous attempt's status, failure and counts go.
void DownloadSlot::BeginDownload(std::string_view type) {
    const std::lock_guard lock(m_mutex);
    m_texts.type = Cut(type, kSlotTypeChars);
    m_texts.status.clear();
    m_failure.clear();
    StoreCounts(Counts{});
}

void DownloadSlot::SetFailed(std::string_view reason) {
    const std::lock_guard lock(m_mutex);
    m_texts.status = FailedStatus(reason);
    // Kept in full, while the status text above is cut to its limit.
    m_failure = std::string(reason);
}

std::string DownloadSlot::FailureReason() const {
    const std::lock_guard lock(m_mutex);
    return m_failure;
}

void DownloadSlot::Clear() {
    const std::lock_guard lock(m_mutex);
    m_texts = SlotTexts{};
    m_failure.clear();
    StoreCounts(Counts{});
}

void SlotTable::ResetResults() {
    for (auto& each : result)
        each.store(SLOT_IDLE);
}

void SlotTable::ClearTexts() {
    for (auto& slot : texts)
        slot.Clear();
}

void SlotTable::CloseRunningHandles() {
    for (std::size_t s = 0; s < MAX_SLOTS; ++s) {
        if (result[s].load() != SLOT_RUNNING)
            continue;
        // The request goes before the session it belongs to. A handle that its worker has already
        // taken out is skipped.
        request[s].CloseIfPublished();
        session[s].CloseIfPublished();
    }
}

// The slots are read one after another, so the answer can be outdated as soon as it is returned.
bool SlotTable::AnyRunning() const {
    for (const auto& each : result) {
        if (each.load() == SLOT_RUNNING)
            return true;
    }
    return false;
}
