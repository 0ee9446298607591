// The slot table: consistent copies of the texts, the resets of a run, and handles that
// are closed exactly once.
#include <gtest/gtest.h>

#include <thread>

#include "DownloadProbe.h"
#include "download/SlotTable.h"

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
    ResetDownloadState();
    DownloadSlot& slot = g_DownloadSlots[7];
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
    g_SlotResult[3].store(SLOT_DONE);
    g_SlotResult[199].store(SLOT_RUNNING);
    g_DownloadSlots[3].SetUrl("http://h/x");
    ResetSlotResults();
    EXPECT_FALSE(AnySlotRunning());
    EXPECT_EQ(g_SlotResult[3].load(), SLOT_IDLE);
    EXPECT_EQ(g_DownloadSlots[3].Snapshot().url, "http://h/x");  // texts survive a new run
    ClearSlotTexts();
    EXPECT_EQ(g_DownloadSlots[3].Snapshot(), SlotTexts{});
}

TEST(SlotTable, NoticesReachTheRegisteredReceiverOnly) {
    ResetDownloadState();
    NotifySlotChanged(4);  // nobody registered: nothing happens
    RecordingReceiver receiver;
    g_DownloadSlots[4].SetStatus(kStatusComplete);
    NotifySlotChanged(4);
    ASSERT_EQ(receiver.TextsOf(4).size(), 1u);
    EXPECT_EQ(receiver.TextsOf(4)[0].status, kStatusComplete);
}

}  // namespace
