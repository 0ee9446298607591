/*
 * Holds the state of the download slots in parallel arrays indexed by slot number: results and
 * rows as atomics, texts behind each slot's own mutex, and the session and request handles. Texts
 * are changed through the setters and read as a copy from Snapshot, while the result alone decides
 * whether a slot counts as running.
 */
#include "download/SlotTable.h"

#include "download/EngineEvents.h"
#include "platform/Network.h"

std::array<DownloadSlot, MAX_SLOTS> g_DownloadSlots;
std::array<std::atomic<int>, MAX_SLOTS> g_SlotResult{};
std::array<std::atomic<int>, MAX_SLOTS> g_SlotRow{};
std::array<SlotHandle<HttpSession>, MAX_SLOTS> g_SlotSession;
std::array<SlotHandle<HttpRequest>, MAX_SLOTS> g_SlotRequest;

namespace {

std::string Cut(std::string_view text, std::size_t limit) {
    return std::string(text.substr(0, limit));
}

}  // namespace

SlotTexts DownloadSlot::Snapshot() const {
    const std::lock_guard lock(m_mutex);
    return m_texts;
}

void DownloadSlot::SetUrl(std::string_view url) {
    const std::lock_guard lock(m_mutex);
    m_texts.url = Cut(url, kSlotUrlChars);
}

void DownloadSlot::SetStatus(std::string_view status) {
    const std::lock_guard lock(m_mutex);
    m_texts.status = Cut(status, kSlotStatusChars);
}

// Both texts change under one lock, so a snapshot never pairs new progress with an old status.
void DownloadSlot::SetProgress(std::string_view progress, std::string_view status) {
    const std::lock_guard lock(m_mutex);
    m_texts.progress = Cut(progress, kSlotProgressChars);
    m_texts.status = Cut(status, kSlotStatusChars);
}

// The url stays as SetUrl left it.
void DownloadSlot::BeginDownload(std::string_view type) {
    const std::lock_guard lock(m_mutex);
    m_texts.type = Cut(type, kSlotTypeChars);
    m_texts.status.clear();
    m_texts.progress.clear();
}

void DownloadSlot::Clear() {
    const std::lock_guard lock(m_mutex);
    m_texts = SlotTexts{};
}

void ResetSlotResults() {
    for (auto& result : g_SlotResult)
        result.store(SLOT_IDLE);
}

void ClearSlotTexts() {
    for (auto& slot : g_DownloadSlots)
        slot.Clear();
}

// Slots in any state but SLOT_RUNNING are passed over; in a running one the request comes before
// the session.
void CloseRunningSlotHandles() {
    for (int s = 0; s < MAX_SLOTS; ++s) {
        if (g_SlotResult[s].load() != SLOT_RUNNING)
            continue;
        g_SlotRequest[s].CloseIfPublished();
        g_SlotSession[s].CloseIfPublished();
    }
}

// Slots are read one after another without a common lock, so the answer may be out of date once
// returned.
bool AnySlotRunning() {
    for (const auto& result : g_SlotResult) {
        if (result.load() == SLOT_RUNNING)
            return true;
    }
    return false;
}

void NotifySlotChanged(int slot) {
    if (EngineEvents* receiver = RegisteredEngineEvents())
        receiver->PostSlotChanged(slot);
}
