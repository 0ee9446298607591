// The slot table: consistent copies of the texts, the resets of a run, and handles that
// are closed exactly once.
#include <gtest/gtest.h>

#include <thread>

#include "DownloadProbe.h"
#include "run/SlotTable.h"
#include "support/TestRun.h"

namespace {

struct FakeHandle {
    int closes = 0;
    void Close() { ++closes; }
};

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
    for (int round = 0; round < 50; ++round) {
        SlotHandle<FakeHandle> entry;
        auto handle = std::make_shared<FakeHandle>();
        entry.Publish(handle);
        std::thread other([&] { entry.CloseIfPublished(); });
        entry.CloseIfPublished();
        other.join();
        EXPECT_EQ(handle->closes, 1);
    }
}

TEST(SlotTable, TextsAreCutToTheirFields) {
    SlotTable slots;
    DownloadSlot& slot = slots.texts[7];
    slot.SetUrl(std::string(300, 'u'));
    slot.BeginDownload(std::string(30, 't'));
    slot.SetProgress(std::string(80, 'p'), kStatusDownloading);
    const SlotTexts texts = slot.Snapshot();
    EXPECT_EQ(texts.url.size(), 254u);
    EXPECT_EQ(texts.type.size(), 20u);
    EXPECT_EQ(texts.progress.size(), 49u);
    EXPECT_EQ(texts.status, kStatusDownloading);
}

TEST(SlotTable, ResetsClearResultsAndTexts) {
    SlotTable slots;
    slots.result[3].store(SLOT_DONE);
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
    RecordingReceiver other(silentRun.slots);
    silentRun.Begin(ProjectRecord{}).NotifySlotChanged(4);  // its run has no receiver
    EXPECT_TRUE(other.TextsOf(4).empty());

    TestRun run;
    RecordingReceiver receiver(run.slots);
    run.SetEvents(&receiver);
    RunContext& context = run.Begin(ProjectRecord{});
    run.slots.texts[4].SetStatus(kStatusComplete);
    context.NotifySlotChanged(4);
    ASSERT_EQ(receiver.TextsOf(4).size(), 1u);
    EXPECT_EQ(receiver.TextsOf(4)[0].status, kStatusComplete);
    EXPECT_TRUE(other.TextsOf(4).empty());
}

}  // namespace
