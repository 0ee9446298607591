// Production timer lengths can be shortened for tests: FENNWICK_TIMER_SCALE is a factor
// (default 1) applied to the crawlers' page time limits and poll period.
#pragma once

#include <chrono>

double TimerScale();

// ms multiplied by the scale, at least 1 ms.
int ScaledMilliseconds(int ms);
