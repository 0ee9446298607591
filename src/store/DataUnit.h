// Every database step runs in a data unit: any error abandons the rest of the unit
// silently, and the caller goes on after it. What the unit wrote before stays written.
#pragma once

#include <exception>
#include <utility>

// Runs step; true when it ran to its end, false when an error abandoned it.
template <class Step>
bool DataUnit(Step&& step) noexcept {
    try {
        std::forward<Step>(step)();
        return true;
    } catch (...) {
        return false;
    }
}
