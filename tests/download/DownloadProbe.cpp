/*
 * Gives download tests a receiver that records what it is told, and helpers for scratch
 * directories, files and their origin attribute. Posted calls append to lists under one mutex, and
 * the readers return copies under the same mutex, so a test can look while other threads still
 * post.
 */
#include "DownloadProbe.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

void RecordingReceiver::PostSlotChanged(int slot) {
    // The texts are copied at the moment of the call, before the lock is taken, so a notice keeps
    // them even if the slot changes later.
    SlotNotice notice{slot, m_slots.texts[slot].Snapshot()};
    const std::lock_guard lock(m_mutex);
    m_notices.push_back(std::move(notice));
}

void RecordingReceiver::PostProjectDone(int maxDownloads) {
    const std::lock_guard lock(m_mutex);
    m_projectDone.push_back(maxDownloads);
}

bool RecordingReceiver::ShowAccomplished(std::stop_token stop) {
    // Counted before the wait, so a held call can already be seen. A stop request is looked at
    // only while held and gives false; without a hold the result is true.
    m_accomplished.fetch_add(1);
    while (m_hold.load()) {
        if (stop.stop_requested())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void RecordingReceiver::PostDoneCaption(const std::string& title) {
    const std::lock_guard lock(m_mutex);
    m_captions.push_back(title);
}

std::vector<SlotTexts> RecordingReceiver::TextsOf(int slot) const {
    const std::lock_guard lock(m_mutex);
    std::vector<SlotTexts> texts;
    for (const auto& notice : m_notices) {
        if (notice.slot == slot)
            texts.push_back(notice.texts);
    }
    return texts;
}

std::vector<int> RecordingReceiver::ProjectDone() const {
    const std::lock_guard lock(m_mutex);
    return m_projectDone;
}

std::vector<std::string> RecordingReceiver::Captions() const {
    const std::lock_guard lock(m_mutex);
    return m_captions;
}

ScratchDir::ScratchDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "fennwick-download-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::string OriginAttribute(const std::string& path) {
    char buffer[4096];
    const ssize_t size = ::getxattr(path.c_str(), "user.fennwick.origin", buffer, sizeof buffer);
    return size < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(size));
}

void SetOriginAttribute(const std::string& path, const std::string& origin) {
    if (::setxattr(path.c_str(), "user.fennwick.origin", origin.data(), origin.size(), 0) != 0)
        throw std::runtime_error("setxattr failed on " + path);
}

std::string PatternBytes(std::size_t n) {
    std::string bytes(n, '\0');
    // The step of 7 visits all 26 letters in each block, and i / 26 shifts the next block by one:
    // byte 0 is 'a', byte 1 'h', byte 26 'b'. The pattern repeats only after 676 bytes, so a piece
    // misplaced by fewer shows.
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return bytes;
}
