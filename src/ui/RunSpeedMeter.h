// The speed and the time left of the whole run, for the status bar: bytes per second over the
// last seconds, and the time until the queue is empty. While the crawl still finds links and
// files, the time left follows how fast the queue shrinks; once only the downloads in the
// slots are left and each knows its size, it follows the bytes they still need.
#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

struct RunStatus;
class SlotTable;

// What the meter takes from the run at one moment.
struct RunSample {
    std::uint64_t bytes = 0;  // bytes received in this run
    int queued = 0;           // links and files still queued
    int pagesInWork = 0;
    int slotsRunning = 0;
    // The bytes the running slots still need; nullopt when one of them has no known size.
    std::optional<std::uint64_t> slotBytesLeft;
};

// The run as the status bar sees it now.
RunSample SampleRun(const RunStatus& status, const SlotTable& slots);

class RunSpeedMeter {
  public:
    using Clock = std::chrono::steady_clock;

    // A new run, or none: the samples so far are dropped.
    void Reset() { m_samples.clear(); }
    void Add(Clock::time_point at, const RunSample& sample);

    // Bytes per second over the samples kept; nullopt until they span a second.
    std::optional<double> BytesPerSecond() const;
    std::optional<std::chrono::seconds> TimeLeft() const;
    // "1.5 MB so far, 320.0 KB/s, 2:05 left"; "" before the first sample.
    QString Text() const;

  private:
    struct Sample {
        Clock::time_point at;
        RunSample run;
    };
    Clock::duration Span() const;
    std::deque<Sample> m_samples;
};
