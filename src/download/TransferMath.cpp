/*
 * Compares byte counts to choose how a download begins and whether it ended whole.
 */
#include "download/TransferMath.h"

ResumeStart ChooseResumeStart(std::uint64_t length, std::uint64_t localSize) {
    if (length == 0 || localSize == 0 || localSize > length)
        return ResumeStart::FromZero;
    if (localSize == length)
        return ResumeStart::AlreadyComplete;
    return ResumeStart::SeekTo;
}

bool TransferIsComplete(std::uint64_t total, std::uint64_t length) {
    // A length of 0 makes any total complete.
    return total >= length;
}
