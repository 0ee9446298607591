// The thread pools that run control drives: the crawlers, the scheduler and the slots.
#pragma once

#include "crawl/CrawlerPool.h"
#include "download/SchedulerControl.h"
#include "download/SlotTable.h"
