// The slot table: consistent copies of the texts, the resets of a run, and handles that
// are closed exactly once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>

#include "DownloadProbe.h"
#include "run/SlotTable.h"
#include "support/TestRun.h"

namespace {

// A plain int is enough for the count: the concurrent test expects a single closer to reach Close
// and reads the count only after joining the other thread.
struct FakeHandle {
    int closes = 0;
    void Close() { ++closes; }
};

// The test keeps its own shared_ptr, so it can still read the count after the entry has given up
// the handle. The first close empties the entry, which is why the second call does nothing and
// Take returns a null result.
TEST(SlotHandle, TheFirstTakerClosesAndTheSecondFindsNothing) {
    SlotHandle<FakeHandle> entry;
    auto handle = std::make_shared<FakeHandle>();
    entry.Publish(handle);
    EXPECT_TRUE(entry.IsPublished());
    entry.CloseIfPublished();
    entry.CloseIfPublished();
    EXPECT_EQ(handle->closes, 1);
    EXPECT_FALSE(entry.Take());
}

TEST(SlotHandle, ConcurrentClosersCloseOnce) {
    // A single round could let one thread finish before the other starts. Fresh entries over fifty
    // rounds give the two calls more chances to overlap.
    for (int round = 0; round < 50; ++round) {
        SlotHandle<FakeHandle> entry;
        auto handle = std::make_shared<FakeHandle>();
        entry.Publish(handle);
        std::thread other([&] { entry.CloseIfPublished(); });
        entry.CloseIfPublished();
        // The join orders the other thread's possible increment before the read below; without it,
        // reading the plain counter would be a data race.
        other.join();
        EXPECT_EQ(handle->closes, 1);
    }
}

TEST(SlotTable, TextsAreCutToTheirFields) {
    SlotTable slots;
    DownloadSlot& slot = slots.texts[7];
    slot.SetUrl(std::string(300, 'u'));
    slot.BeginDownload(std::string(30, 't'));
    // UINT64_MAX has 20 digits, so the full text would be 20 + 10 + 20 + 1 = 51 characters. The
    // cut to 49 drops the last digit and the trailing space.
    slot.SetProgress(UINT64_MAX, UINT64_MAX, kStatusDownloading);
    const SlotTexts texts = slot.Snapshot();
    EXPECT_EQ(texts.url.size(), 254u);
    EXPECT_EQ(texts.type.size(), 20u);
    EXPECT_EQ(texts.progress.size(), 49u);
    EXPECT_EQ(texts.status, kStatusDownloading);
}

TEST(SlotTable, ResetsClearResultsAndTexts) {
    SlotTable slots;
    slots.result[3].store(SLOT_DONE);
    // This entry alone would make AnyRunning true, so the check below fails if the reset misses
    // it.
    slots.result[199].store(SLOT_RUNNING);
    slots.texts[3].SetUrl("http://h/x");
    slots.ResetResults();
    EXPECT_FALSE(slots.AnyRunning());
    EXPECT_EQ(slots.result[3].load(), SLOT_IDLE);
    EXPECT_EQ(slots.texts[3].Snapshot().url, "http://h/x");  // texts survive a new run
    slots.ClearTexts();
    EXPECT_EQ(slots.texts[3].Snapshot(), SlotTexts{});
}

TEST(SlotTable, NoticesReachTheReceiverOfTheirRunOnly) {
    TestRun silentRun;
    // Built on the run's own slots but never passed to SetEvents: sharing the table is not enough
    // to receive notices.
    RecordingReceiver other(silentRun.slots);
    silentRun.Begin(ProjectRecord{}).NotifySlotChanged(4);  // its run has no receiver
    EXPECT_TRUE(other.TextsOf(4).empty());

    TestRun run;
    RecordingReceiver receiver(run.slots);
    run.SetEvents(&receiver);
    RunContext& context = run.Begin(ProjectRecord{});
    run.slots.texts[4].SetStatus(kStatusComplete);
    context.NotifySlotChanged(4);
    // Exactly one record: setting the status above delivers nothing by itself, only the notice
    // does.
    ASSERT_EQ(receiver.TextsOf(4).size(), 1u);
    EXPECT_EQ(receiver.TextsOf(4)[0].status, kStatusComplete);
    EXPECT_TRUE(other.TextsOf(4).empty());
}

struct ProgressCase {
    const char* label;
    std::uint64_t total;
    std::uint64_t length;  // 0: the server gave no length
    const char* expected;
};

class ProgressTextTest : public ::testing::TestWithParam<ProgressCase> {};

// The counts a worker leaves in the slot read as the progress text, with the status it set.
TEST_P(ProgressTextTest, CountsReadAsTheProgressText) {
    const ProgressCase& c = GetParam();
    SlotTable slots;
    DownloadSlot& slot = slots.texts[2];
    slot.BeginDownload("zip");
    slot.SetStatus(kStatusDownloading);
    // Empty means nothing has been counted yet, which differs from a counted zero, shown as "0
    // bytes of 0 ".
    EXPECT_EQ(slot.Snapshot().progress, "");
    // The second number is never below the first: a length of 0, or 600 with 900 already counted,
    // gives way to the total.
    slot.CountBytes(c.total, c.length);
    EXPECT_EQ(slot.Snapshot(), (SlotTexts{"", "zip", "downloading", c.expected}));
    slot.SetProgress(c.total, c.length, kStatusComplete);
    EXPECT_EQ(slot.Snapshot(), (SlotTexts{"", "zip", "Complete", c.expected}));
    // Starting the next file must wipe the counts and status of the previous one, or the slot
    // would show them under the new type.
    slot.BeginDownload("pdf");
    EXPECT_EQ(slot.Snapshot(), (SlotTexts{"", "pdf", "", ""}));
}

// The last row needs 64-bit counts: 5368709120 is 5 * 2^30, beyond what 32 bits hold.
INSTANTIATE_TEST_SUITE_P(Sizes, ProgressTextTest,
                         ::testing::Values(ProgressCase{"Known", 512, 600, "512 bytes of 600 "},
                                           ProgressCase{"Unknown", 700, 0, "700 bytes of 700 "},
                                           ProgressCase{"MoreThanAnnounced", 900, 600,
                                                        "900 bytes of 900 "},
                                           ProgressCase{"Nothing", 0, 0, "0 bytes of 0 "},
                                           ProgressCase{"Beyond4GiB", 5368708608ULL, 5368709120ULL,
                                                        "5368708608 bytes of 5368709120 "}),
                         [](const auto& info) { return std::string(info.param.label); });

// "a bytes of b " -> {a, b}.
std::pair<std::uint64_t, std::uint64_t> CountsOf(const std::string& progress) {
    const std::size_t of = progress.find(" bytes of ");
    // The function returns a value, so the fatal ASSERT macros cannot be used here.
    EXPECT_NE(of, std::string::npos) << progress;
    EXPECT_EQ(progress.back(), ' ') << progress;
    // The separator is 10 characters long: in "512 bytes of 600 " it starts at 3, so the second
    // number is read from 13, and stoull stops at the trailing space.
    return {std::stoull(progress.substr(0, of)), std::stoull(progress.substr(of + 10))};
}

// A front-end that reads while the worker counts never sees a total of one write beside the
// length of another, nor "Complete" beside the counts of a transfer under way. Each attempt
// announces a length 1000 above every total it counts; the last one completes at its length.
TEST(SlotTable, ReaderSeesConsistentTextsWhileTheWorkerWrites) {
    SlotTable slots;
    DownloadSlot& slot = slots.texts[9];
    slot.SetUrl("http://h/big.zip");
    slot.BeginDownload("zip");
    slot.SetStatus(kStatusDownloading);
    constexpr std::uint64_t kAttempts = 20;
    constexpr std::uint64_t kBlocks = 2000;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (std::uint64_t attempt = 1; attempt <= kAttempts; ++attempt) {
            // The millions identify the attempt. Attempt 3 announces 3001000 and counts 3000000 to
            // 3000999, so a mix of two attempts shows as differing millions.
            const std::uint64_t length = attempt * 1'000'000 + 1000;
            for (std::uint64_t block = 0; block < kBlocks; ++block)
                slot.CountBytes(attempt * 1'000'000 + block % 1000, length);
            slot.SetStatus(kStatusDownloading);
        }
        slot.SetProgress(kAttempts * 1'000'000 + 1000, kAttempts * 1'000'000 + 1000,
                         kStatusComplete);
        done.store(true);
    });
    int reads = 0;
    for (bool last = false; !last; ++reads) {
        // Loaded before the snapshot, so the pass that sees true still reads the slot once after
        // the worker's final write.
        last = done.load();
        const SlotTexts texts = slot.Snapshot();
        ASSERT_EQ(texts.url, "http://h/big.zip");
        ASSERT_EQ(texts.type, "zip");
        if (texts.progress.empty()) {
            ASSERT_EQ(texts.status, kStatusDownloading);
            continue;
        }
        const auto [total, shown] = CountsOf(texts.progress);
        if (texts.status == kStatusComplete) {
            ASSERT_EQ(total, shown);
            // The only write of "Complete" carries 20001000 for both numbers; other counts beside
            // it would come from a transfer under way.
            ASSERT_EQ(total, kAttempts * 1'000'000 + 1000);
        } else {
            ASSERT_EQ(texts.status, kStatusDownloading);
            // A total of 3000999 beside a length of 4001000 gives 3 against 4 and fails here.
            ASSERT_EQ(shown / 1'000'000, total / 1'000'000) << texts.progress;
            ASSERT_EQ(shown % 1'000'000, 1000u) << texts.progress;
        }
    }
    worker.join();
    EXPECT_EQ(slot.Snapshot().status, kStatusComplete);
    EXPECT_GT(reads, 0);
}

}  // namespace
