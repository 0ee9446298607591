// The cost of a request's place at its host while no limit is set: threads take and give back
// places at one host as fast as they can. Prints nanoseconds per place and thread.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "run/HostLimiter.h"

int main(int argc, char** argv) {
    const int threads = argc > 1 ? std::atoi(argv[1]) : 8;
    constexpr int kRounds = 200000;
    HostLimiter limiter;
    const std::string host = "www.example.com:443";
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                HostLimiter::Place place = limiter.Take(host, {});
                place.Release();
            }
        });
    }
    for (std::thread& thread : running)
        thread.join();
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.1f ns per place and thread (%d threads, no limit)\n", ns / kRounds, threads);
    return 0;
}
