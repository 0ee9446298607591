// Walks every .html/.htm page under the directories given, first with the gumbo walk (the
// oracle of the differential test), then with the streaming walk, and prints the CPU time of
// each (the streaming walk also with responsive pictures): walk_bench DIR... [--rounds N]
// [--walk-only] [--origin URL] (--walk-only for a profiler; --origin the site the pages are at,
// "http://bench.test/" unless given, e.g. "http://127.0.0.1:18083/" for a test server's port). The
// pages are read into memory first, so only the walks are timed.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "oracle/GumboWalk.h"
#include "platform/PageWalk.h"

namespace {

namespace fs = std::filesystem;

struct Page {
    std::string url;
    std::string bytes;
};

double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void AddPages(const fs::path& dir, const std::string& origin, std::vector<Page>& pages) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".html" && extension != ".htm"))
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        pages.push_back(
            {origin + fs::relative(entry.path(), dir).generic_string(),
             std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
}

// CPU seconds for rounds walks of every page; elements counts what they found.
double Time(const std::vector<Page>& pages, int rounds,
            const std::function<WalkedPage(const Page&)>& walk, std::size_t& elements) {
    elements = 0;
    const double start = CpuSeconds();
    for (int round = 0; round < rounds; ++round) {
        for (const Page& page : pages)
            elements += walk(page).elements.size();
    }
    return CpuSeconds() - start;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Page> pages;
    int rounds = 1;
    bool withGumbo = true;
    std::string origin = "http://bench.test/";
    std::vector<std::string> dirs;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--walk-only")
            withGumbo = false;
        else if (arg == "--origin" && i + 1 < argc)
            origin = argv[++i];
        else
            dirs.emplace_back(arg);
    }
    for (const std::string& dir : dirs)
        AddPages(dir, origin, pages);
    if (pages.empty()) {
        std::fprintf(stderr,
                     "usage: walk_bench DIR... [--rounds N] [--walk-only] [--origin URL]\n");
        return 2;
    }
    std::size_t bytes = 0;
    for (const Page& page : pages)
        bytes += page.bytes.size();
    std::printf("%zu pages, %.1f MiB, %d round(s)\n", pages.size(),
                static_cast<double>(bytes) / (1 << 20), rounds);
    const auto report = [&](const char* name, double seconds, std::size_t elements) {
        const double walks = static_cast<double>(pages.size()) * rounds;
        std::printf("%-6s %8.1f ms CPU  %7.3f ms/page  %6.1f MiB/s  %zu elements\n", name,
                    seconds * 1e3, seconds * 1e3 / walks,
                    static_cast<double>(bytes) * rounds / (1 << 20) / seconds, elements);
    };
    std::size_t elements = 0;
    double gumbo = 0;
    if (withGumbo) {
        gumbo = Time(
            pages, rounds,
            [](const Page& page) {
                return gumbo_oracle::GumboWalkPage(page.bytes, "text/html", page.url);
            },
            elements);
        report("gumbo", gumbo, elements);
    }
    const double walk = Time(
        pages, rounds, [](const Page& page) { return WalkPage(page.bytes, "text/html", page.url); },
        elements);
    report("walk", walk, elements);
    const double bare = Time(
        pages, rounds,
        [](const Page& page) {
            return WalkPage(page.bytes, "text/html", page.url, WalkLimits{.withText = false});
        },
        elements);
    report("notext", bare, elements);
    const double pictures = Time(
        pages, rounds,
        [](const Page& page) {
            return WalkPage(page.bytes, "text/html", page.url,
                            WalkLimits{.responsivePictures = true});
        },
        elements);
    report("pictures", pictures, elements);
    if (withGumbo)
        std::printf("walk / gumbo: %.3f\n", walk / gumbo);
    return 0;
}
