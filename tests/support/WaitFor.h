// Polling for a condition that another thread or process brings about.
#pragma once

#include <chrono>
#include <functional>

// Polls condition every 5 ms until it holds or the time runs out; true when it holds.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds limit = std::chrono::seconds(20));
