// Calls posted to a mailbox from another thread run on the mailbox's thread, in order, each
// once with what it captured; calls still waiting when the mailbox goes never run.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ThreadMailbox.h"

namespace {

TEST(ThreadMailbox, CallsFromAnotherThreadRunOnItsThreadInOrder) {
    ThreadMailbox mailbox;
    std::vector<std::string> seen;
    std::vector<std::thread::id> threads;
    std::thread poster([&] {
        for (const char* text : {"one", "two", "three"}) {
            mailbox.Post([&, captured = std::string(text)] {
                seen.push_back(captured);
                threads.push_back(std::this_thread::get_id());
            });
        }
    });
    poster.join();
    EXPECT_TRUE(seen.empty());  // nothing runs on the posting thread
    QCoreApplication::sendPostedEvents(&mailbox);
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two", "three"}));
    for (const std::thread::id thread : threads)
        EXPECT_EQ(thread, std::this_thread::get_id());
    QCoreApplication::sendPostedEvents(&mailbox);
    EXPECT_EQ(seen.size(), 3U);  // each call once
}

TEST(ThreadMailbox, CallsStillWaitingGoWithTheMailbox) {
    auto ran = std::make_shared<bool>(false);
    {
        ThreadMailbox mailbox;
        std::thread poster([&] { mailbox.Post([ran] { *ran = true; }); });
        poster.join();
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(*ran);
}

}  // namespace
