// The watch's lock keeps its records one thread's at a time though the
// owner's side has no fence: a count it guards loses no step.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "watch/RecordLock.h"

namespace {

TEST(RecordLock, OwnerAndOtherThreadsLoseNoUpdate) {
    static vekWatch::RecordLock lock;
    lock.OwnFromThisThread();
    constexpr long kSteps = 20000;
    constexpr int kOthers = 3;
    // Read, wait a little, write back: two holders at once lose a step.
    volatile long count = 0;
    auto step = [&] {
        std::lock_guard<vekWatch::RecordLock> hold(lock);
        const long seen = count;
        for (volatile int wait = 0; wait < 200; wait = wait + 1) {}
        count = seen + 1;
    };
    std::atomic<bool> go{false};
    std::vector<std::thread> others;
    for (int i = 0; i < kOthers; ++i)
        others.emplace_back([&] {
            while (!go.load()) std::this_thread::yield();
            // Now and then, as a plug-in's thread would: the owner is
            // mostly inside, on its fast side, when one comes.
            for (long s = 0; s < kSteps / 10; ++s) {
                step();
                std::this_thread::yield();
            }
        });
    go = true;
    for (long s = 0; s < kSteps; ++s) step();
    for (std::thread& other : others) other.join();
    EXPECT_EQ(count, kSteps + kOthers * (kSteps / 10));
}

}  // namespace
