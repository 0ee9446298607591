/*
 * Reads a timer factor from the environment once per process and applies it to millisecond counts;
 * a missing, unreadable, non-finite or non-positive value counts as 1.
 */
#include "platform/TimerScale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

double TimerScale() {
    static const double scale = [] {
        const char* text = std::getenv("FENNWICK_TIMER_SCALE");
        if (text == nullptr || *text == '\0')
            return 1.0;
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        if (end == text || !std::isfinite(value) || value <= 0)
            return 1.0;
        return value;
    }();
    return scale;
}

int ScaledMilliseconds(int ms) {
    const double scaled = std::round(ms * TimerScale());
    // Clamping before the cast keeps the result within int: 0 becomes 1.
    return static_cast<int>(std::clamp(scaled, 1.0, 2.0e9));
}
