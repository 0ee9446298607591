// The thread pools that run control drives: the crawlers and the scheduler.
#pragma once

#include "crawl/CrawlerPool.h"
#include "download/SlotTable.h"

#if __has_include("download/Monitor.h")
#include "download/Monitor.h"
#else
bool StartMonitor();
void QuitMonitor();
void ReleaseMonitor();
#endif
