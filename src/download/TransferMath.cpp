#include "download/TransferMath.h"

#include <algorithm>

#include "run/SlotTable.h"

ResumeStart ChooseResumeStart(std::uint64_t length, std::uint64_t localSize) {
    if (length == 0 || localSize == 0 || localSize > length)
        return ResumeStart::FromZero;
    if (localSize == length)
        return ResumeStart::AlreadyComplete;
    return ResumeStart::SeekTo;
}

bool TransferIsComplete(std::uint64_t total, std::uint64_t length) {
    return total >= length;
}

std::string ProgressText(std::uint64_t total, std::uint64_t length) {
    std::string text =
        std::to_string(total) + " bytes of " + std::to_string(std::max(length, total)) + " ";
    if (text.size() > kSlotProgressChars)
        text.resize(kSlotProgressChars);
    return text;
}
