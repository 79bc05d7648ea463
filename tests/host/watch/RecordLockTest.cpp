// The watch's lock keeps its records one thread's at a time though the
// owner's side has no fence, by lock() or by the recorders' own way in: a
// count it guards loses no step.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/HostPlatform.h"
#include "watch/RecordLock.h"

namespace {

TEST(RecordLock, OwnerAndOtherThreadsLoseNoUpdate) {
    static vekWatch::RecordLock lock;
    lock.OwnFromThisThread();
    constexpr long kSteps = 20000;
    constexpr int kOthers = 3;
    // Read, wait a little, write back: two holders at once lose a step.
    volatile long count = 0;
    auto work = [&] {
        const long seen = count;
        for (volatile int wait = 0; wait < 200; wait = wait + 1) {}
        count = seen + 1;
    };
    auto step = [&] {
        std::lock_guard<vekWatch::RecordLock> hold(lock);
        work();
    };
    // The owner's way in of the heap's recorders, lock() when it is refused.
    auto stepAsOwner = [&] {
        if (!lock.EnterAsOwner()) return step();
        work();
        lock.LeaveAsOwner();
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
    for (long s = 0; s < kSteps; ++s) s % 8 == 0 ? step() : stepAsOwner();
    for (std::thread& other : others) other.join();
    EXPECT_EQ(count, kSteps + kOthers * (kSteps / 10));
}

// The recorders' way in is the owner's alone, and refused while another
// thread holds the lock: the owner then queues in lock() as any thread.
TEST(RecordLock, TheOwnersWayInIsRefusedToOthersAndWhileAnotherHoldsIt) {
    // Without a process barrier the owner takes lock() as every thread does.
    if (!vekHostPlatform::ReadyProcessBarrier()) GTEST_SKIP() << "no process barrier here";
    static vekWatch::RecordLock lock;
    lock.OwnFromThisThread();
    ASSERT_TRUE(lock.EnterAsOwner());
    lock.LeaveAsOwner();

    bool enteredElsewhere = true;
    std::thread([&] { enteredElsewhere = lock.EnterAsOwner(); }).join();
    EXPECT_FALSE(enteredElsewhere);

    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread other([&] {
        std::lock_guard<vekWatch::RecordLock> hold(lock);
        held = true;
        while (!release.load()) std::this_thread::yield();
    });
    while (!held.load()) std::this_thread::yield();
    EXPECT_FALSE(lock.EnterAsOwner());
    release = true;
    other.join();
    EXPECT_TRUE(lock.EnterAsOwner());
    lock.LeaveAsOwner();
}

}  // namespace
