// A crawl of a test project on a fresh encrypted database: prepared as New prepares a project,
// started the way run control starts the crawlers, and read back row by row.
#pragma once

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "store/ProjectRecord.h"
#include "support/TempDataDir.h"
#include "support/TestRun.h"

class CrawlerPool;

struct LinkRowValues {
    std::string url;
    std::string status;
    int head = 0;
    int tail = 0;
    int depth = 0;
    int id = 0;
    bool operator==(const LinkRowValues&) const = default;
};
void PrintTo(const LinkRowValues& row, std::ostream* out);

struct FileRowValues {
    std::string url;
    std::string status;
    int id = 0;
    bool operator==(const FileRowValues&) const = default;
};
void PrintTo(const FileRowValues& row, std::ostream* out);

class CrawlHarness {
  public:
    CrawlHarness();
    ~CrawlHarness();

    // Creates the project "site" with that start URL and plain settings (no file types, no
    // pictures, no size limits, depth 2, every link followed, one crawler) and makes it current.
    ProjectRecord& Prepare(const std::string& startUrl);

    // Begins a run of the current project with the positions of a new project and starts
    // the crawlers on it.
    void Start(int crawlers);
    // The context of the run Start began.
    RunContext& Run() { return m_run.context(); }
    bool CrawlIsOver() { return Run().crawlers.CrawlIsOver(); }
    // Waits until every crawler has ended; false when they did not end in time.
    bool WaitUntilOver(std::chrono::seconds limit = std::chrono::seconds(45));
    // As a stop does: raises the run's stop, stops the crawlers and waits for them.
    void Stop();
    // Start, wait, release.
    bool Crawl(int crawlers = 1);
    // Lets the crawler pool go at once, as a program's end does while crawlers still run.
    void ReleasePool();

    std::vector<LinkRowValues> Links() const;
    std::vector<FileRowValues> Files() const;  // without the placeholder row

  private:
    TempDataDir m_dir;
    TestRun m_run{m_dir.workspace().currentProject, m_dir.store()};
    std::unique_ptr<CrawlerPool> m_pool;
};
