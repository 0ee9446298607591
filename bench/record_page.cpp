// Times RecordPage: pages with many anchors and pictures recorded on a fresh encrypted store,
// by one crawler and by five at once. Prints microseconds per page for pages whose URLs are
// all new and for pages whose URLs are mostly known already; then for pages whose pictures
// are all skipped (their filter text is not on the page), with the skipped files written to
// the reasons table and without.
//
//   build/bench/fennwick_bench_record_page [PAGES]
#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "crawl/PageRecorder.h"
#include "crawl/ProjectRows.h"
#include "platform/PageWalk.h"
#include "run/RunContext.h"
#include "store/DataUnit.h"
#include "support/TempDataDir.h"
#include "support/TestRun.h"
#include "support/TestStore.h"

namespace {

constexpr char kTitle[] = "bench";
constexpr char kSite[] = "http://127.0.0.1:9/";
constexpr int kLinksPerPage = 120;
constexpr int kPicturesPerPage = 12;

// Page p: kLinksPerPage anchors and kPicturesPerPage pictures; `fresh` of every ten are the
// page's own, the others shared by all pages.
WalkedPage MakePage(int p, int fresh) {
    std::string html;
    for (int j = 0; j < kLinksPerPage; ++j) {
        const std::string name = j % 10 < fresh ? "p" + std::to_string(p) + "_" + std::to_string(j)
                                                : "shared" + std::to_string(j);
        html += "<a href='" + std::string(kSite) + name + ".html'>" + name + "</a>";
    }
    for (int j = 0; j < kPicturesPerPage; ++j) {
        const std::string name = j % 10 < fresh ? "p" + std::to_string(p) + "_" + std::to_string(j)
                                                : "shared" + std::to_string(j);
        html += "<img src='" + std::string(kSite) + name + ".png'>";
    }
    return WalkPage(html, "text/html", kSite);
}

void Record(RunContext& run, const WalkedPage& page, int row) {
    RecordPage(run, page, 0, row);
#ifdef FENNWICK_BENCH_SEPARATE_STATUS
    // The engine before the page transaction: the walked link's "O" as a write of its own.
    if (!run.StopRequested() && RunWriteUnit(run.failure, [&] {
            SetLinkStatus(run.ThisThreadsConnection(), run.project.title, row, "O");
        }))
        --run.status.queued;
#endif
}

struct Skips {
    bool pictures = false;     // the pictures' filter text is not on the page
    bool keepReasons = false;  // the run writes the skipped files to the reasons table
};

double Measure(int pages, int crawlers, int fresh, Skips skips = {}) {
    TempDataDir dir;
    ProjectRecord& project = dir.CreateTestProject(kTitle, kSite, dir.file("download"));
    project.pictureFilter = 1;
    if (skips.pictures)
        project.pictureFilterText = "not on any page";
    for (FileType& type : project.fileTypes)
        type.enabled = 0;
    project.minimumKb = 0;
    project.maximumKb = 0;
    for (int row = 1; row <= pages; ++row)
        InsertLinkRow(TestDb(), kTitle,
                      NewLinkRow{kSite + std::string("walked") + std::to_string(row), 0, row + 1, 1,
                                 row + 1});
    TestRun testRun(project, dir.store());
    RunContext& run = testRun.Begin(project);
    run.keepsReasons = skips.keepReasons;
    run.links.count = pages + 1;
    run.links.lastLinkID = pages + 1;
    run.links.position = pages + 1;
    run.files.lastFileID = 0;
    std::vector<WalkedPage> walked;
    for (int p = 0; p < pages; ++p)
        walked.push_back(MakePage(p, fresh));
    // Every crawler's connection is open before the clock starts.
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    for (int c = 0; c < crawlers; ++c) {
        threads.emplace_back([&, c] {
            run.ThisThreadsConnection();
            ++ready;
            while (!go.load())
                std::this_thread::yield();
            for (int p = c; p < pages; p += crawlers)
                Record(run, walked[p], p + 1);
        });
    }
    while (ready.load() < crawlers)
        std::this_thread::yield();
    const auto start = std::chrono::steady_clock::now();
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (run.failure.Failure())
        std::fprintf(stderr, "store failure: %s\n", run.failure.Failure()->reason.c_str());
    return std::chrono::duration<double, std::micro>(elapsed).count() / pages;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int pages = argc > 1 ? std::atoi(argv[1]) : 400;
    for (const int fresh : {10, 1}) {
        for (const int crawlers : {1, 5}) {
            std::printf("%3d%% new URLs, %d crawler(s): %8.1f us per page (%d pages)\n", fresh * 10,
                        crawlers, Measure(pages, crawlers, fresh), pages);
        }
    }
    for (const bool keep : {false, true}) {
        for (const int crawlers : {1, 5}) {
            std::printf(
                "pictures skipped, 100%% new, %s reasons, %d crawler(s): %8.1f us per page\n",
                keep ? "with" : "without", crawlers,
                Measure(pages, crawlers, 10, Skips{true, keep}));
        }
    }
    return 0;
}
