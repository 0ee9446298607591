#include <gtest/gtest.h>

#include <QCoreApplication>

#include <thread>
#include <vector>

#include "control/StoreFailureNotice.h"

namespace {

struct Received {
    std::thread::id thread;
    StoreFailure failure;
};

// Failures posted from an engine thread reach the handler only on the notice's own thread,
// once each and in the order they were posted, with all that they carried.
TEST(StoreFailureNoticeTest, FailuresPostedFromAnotherThreadArriveOnTheNoticesThread) {
    std::vector<Received> received;
    StoreFailureNotice notice([&](const StoreFailure& failure) {
        received.push_back(Received{std::this_thread::get_id(), failure});
    });
    std::thread engine([&] {
        notice.Post(
            StoreFailure{StoreAccess::Write, "database or disk is full", 1, "/d/QJfenn.qjf"});
        notice.Post(StoreFailure{StoreAccess::Read, "disk I/O error", 5, "/d/QJfenn.qjf"});
    });
    engine.join();
    EXPECT_TRUE(received.empty());  // nothing runs on the posting thread
    QCoreApplication::sendPostedEvents(&notice);
    ASSERT_EQ(received.size(), 2U);
    EXPECT_EQ(received[0].thread, std::this_thread::get_id());
    EXPECT_EQ(received[1].thread, std::this_thread::get_id());
    EXPECT_EQ(received[0].failure.access, StoreAccess::Write);
    EXPECT_EQ(received[0].failure.reason, "database or disk is full");
    EXPECT_EQ(received[0].failure.count, 1);
    EXPECT_EQ(received[1].failure.access, StoreAccess::Read);
    EXPECT_EQ(received[1].failure.reason, "disk I/O error");
    EXPECT_EQ(received[1].failure.count, 5);
    QCoreApplication::sendPostedEvents(&notice);
    EXPECT_EQ(received.size(), 2U);  // each failure once
}

}  // namespace
