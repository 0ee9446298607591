// The byte arithmetic of a download: where a resumed attempt starts and when a transfer is
// complete (the slot table makes the progress text). Sizes are 64-bit, so files over 4 GiB
// work.
#pragma once

#include <cstdint>

// How an attempt that may continue a local file begins.
enum class ResumeStart {
    FromZero,         // rewrite the file from byte 0 ("wb")
    SeekTo,           // ask the server for the bytes from the local size on, append ("ab")
    AlreadyComplete,  // the local file already has the reported length: nothing to fetch
};

// length is the server's Content-Length, 0 when it gave none. A local file larger than
// the reported length is not the server's file: it is fetched again from byte 0.
ResumeStart ChooseResumeStart(std::uint64_t length, std::uint64_t localSize);

// When the resource ends: complete unless fewer bytes than the reported length came.
bool TransferIsComplete(std::uint64_t total, std::uint64_t length);
