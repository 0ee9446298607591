// Polling for a condition that another thread or process brings about, or that this thread's
// own events bring about (a transfer loop of the thread makes progress only then).
#pragma once

#include <chrono>
#include <functional>

// Polls condition every 5 ms until it holds or the time runs out; true when it holds.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds limit = std::chrono::seconds(20));

// WaitFor, handling this thread's events meanwhile.
bool WaitHandlingEvents(const std::function<bool()>& condition,
                        std::chrono::milliseconds limit = std::chrono::seconds(20));
