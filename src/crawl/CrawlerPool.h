// The pool of crawler threads of the running project, driven by run control from its
// control thread.
#pragma once

// Starts crawler threads 0..g_crawlerCount-1 for g_CurrentProject (loading the known-URL sets of
// the project's tables first). For each: create the Crawler, set g_CrawlerAlive[i] = 1, start it
// at below-normal priority. Returns false when one cannot be created (those started before keep
// running).
bool StartCrawlers();
// Raises each live crawler to time-critical priority and posts CrawlerEvent::Stop (1032) to it.
// Does not wait.
void StopCrawlers();
// Joins and deletes crawler threads that have ended (flags 0). Safe to call any time from the
// control thread; called by run control after its waits and before a new start. Never blocks on a
// live crawler.
void ReleaseCrawlers();
// Called by a crawler that has finished a page: the crawlers that poll for links look again at
// once. Never blocks: while run control is busy with the pool, the poll timers do it.
void WakeWaitingCrawlers();
