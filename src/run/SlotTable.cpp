#include "run/SlotTable.h"

#include "platform/Network.h"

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

void DownloadSlot::SetProgress(std::string_view progress, std::string_view status) {
    const std::lock_guard lock(m_mutex);
    m_texts.progress = Cut(progress, kSlotProgressChars);
    m_texts.status = Cut(status, kSlotStatusChars);
}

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
        request[s].CloseIfPublished();
        session[s].CloseIfPublished();
    }
}

bool SlotTable::AnyRunning() const {
    for (const auto& each : result) {
        if (each.load() == SLOT_RUNNING)
            return true;
    }
    return false;
}
