// Tracked memory: zero fill, and what the leak tracker hears, in order.
#include <gtest/gtest.h>

#include "StandInFixture.h"
#include "platform/vekPlatformFaults.h"
#include "vekQModule.h"

namespace {

// Exercises TrackedAlloc and TrackedFree and reads back what the leak tracker was told. A
// successful request is reported with its address, tag and line, a refused one with its size, tag
// and line. A release is reported before the block goes back to the platform. The journal keeps
// these calls in order, while nyMemLeak keeps the live blocks, failures and counts.
// vekPlatformFaults makes chosen requests fail and can watch blocks being freed.
const char kTag[] = "test/site.cpp";

class TrackedMemoryTest : public StandInTest {};

TEST_F(TrackedMemoryTest, ZeroBytesGiveNullAndNoTrackerCall) {
    EXPECT_EQ(TrackedAlloc(0, kTag, 1), nullptr);
    EXPECT_TRUE(nyJournal::Entries().empty());
    // A size of zero is answered before the platform is asked for a block.
    EXPECT_EQ(vekPlatformFaults::BlockAllocationCount(), 0u);
}

TEST_F(TrackedMemoryTest, BlocksAreZeroFilled) {
    // Sizes such as 1 and 7 would reveal a fill that works in whole words and misses the last
    // bytes.
    for (uint32_t size : {1u, 7u, 412u, 4096u}) {
        SCOPED_TRACE(size);
        auto* block = static_cast<unsigned char*>(TrackedAlloc(size, kTag, 2));
        ASSERT_NE(block, nullptr);
        for (uint32_t i = 0; i < size; ++i) ASSERT_EQ(block[i], 0) << "byte " << i;
        TrackedFree(block);
    }
}

TEST_F(TrackedMemoryTest, EachBlockIsReportedOnceWithItsTagThenFreedOnce) {
    void* first = TrackedAlloc(16, kTag, 10);
    void* second = TrackedAlloc(32, kTag, 11);
    TrackedFree(first);
    TrackedFree(second);

    const auto& entries = nyJournal::Entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].function, "vekMemLeak_Alloc");
    EXPECT_EQ(entries[0].args, (std::vector<std::string>{Ptr(first), kTag, "10"}));
    EXPECT_EQ(entries[1].args, (std::vector<std::string>{Ptr(second), kTag, "11"}));
    EXPECT_EQ(entries[2].function, "vekMemLeak_Free");
    // A release is reported by address alone, without tag or line.
    EXPECT_EQ(entries[2].args, (std::vector<std::string>{Ptr(first)}));
    EXPECT_EQ(entries[3].args, (std::vector<std::string>{Ptr(second)}));
    // The tag is the caller's literal, passed on as the same pointer.
    ExpectEngineClean();
    // The count covers allocations made, not blocks still live: both are freed and it stays 2.
    EXPECT_EQ(nyMemLeak::AllocCount(), 2u);
}

TEST_F(TrackedMemoryTest, TrackerKeepsTheTagPointerItself) {
    void* block = TrackedAlloc(8, kTag, 3);
    auto live = nyMemLeak::LiveBlocks();
    ASSERT_EQ(live.size(), 1u);
    // The tracker holds on to the caller's pointer, so a tag must outlive its block, as a literal
    // or a static array does.
    EXPECT_EQ(live[0].sourceFile, kTag);
    EXPECT_EQ(live[0].sourceLine, 3);
    TrackedFree(block, "ignored.cpp", 99);  // the tagged form ignores its tag
    ExpectEngineClean();
}

TEST_F(TrackedMemoryTest, RefusedRequestIsReportedOnceAsAFailure) {
    vekPlatformFaults::FailBlockAllocation(1);
    EXPECT_EQ(TrackedAlloc(24, kTag, 77), nullptr);
    ASSERT_EQ(Calls(), (std::vector<std::string>{"vekMemLeak_AllocFailed"}));
    // There is no address to report, so the size takes the first place.
    EXPECT_EQ(nyJournal::Entries()[0].args, (std::vector<std::string>{"24", kTag, "77"}));
    ASSERT_EQ(nyMemLeak::Failures().size(), 1u);
    EXPECT_EQ(nyMemLeak::Failures()[0].size, 24u);
    // A refused request does not count as an allocation.
    EXPECT_EQ(nyMemLeak::AllocCount(), 0u);

    // The refusal was for one request only.
    void* block = TrackedAlloc(24, kTag, 78);
    EXPECT_NE(block, nullptr);
    TrackedFree(block);
}

TEST_F(TrackedMemoryTest, RefusalBySizeHitsOnlyThatSize) {
    vekPlatformFaults::FailBlockAllocationsOfSize(40);
    EXPECT_EQ(TrackedAlloc(40, kTag, 1), nullptr);
    // One byte more gets through: the refusal matches the exact size and is not an upper limit.
    void* other = TrackedAlloc(41, kTag, 2);
    EXPECT_NE(other, nullptr);
    TrackedFree(other);
    EXPECT_EQ(nyMemLeak::Failures().size(), 1u);
}

// What the tracker had heard of each block when the platform took it back.
struct FreeWatch {
    std::vector<void*> blocks;
    std::vector<bool> trackerToldFirst;

    // Static, so it can be passed as a plain function pointer; the context argument brings back
    // the FreeWatch.
    static void Watch(void* block, void* context) {
        auto* watch = static_cast<FreeWatch*>(context);
        const auto& entries = nyJournal::Entries();
        // The newest journal entry must be the release of this very block; an earlier release of
        // another block does not count.
        const bool told =
            !entries.empty() && entries.back().function == "vekMemLeak_Free" &&
            entries.back().args == std::vector<std::string>{nyJournal::ArgPointer(block)};
        bool live = false;
        // The tracker must also have dropped the block from its live list by now.
        for (const nyMemLeak::Block& b : nyMemLeak::LiveBlocks()) live = live || b.address == block;
        watch->blocks.push_back(block);
        watch->trackerToldFirst.push_back(told && !live);
    }
};

TEST_F(TrackedMemoryTest, TrackerHearsOfEachReleaseWhileTheBlockIsStillThePluginsOwn) {
    FreeWatch watch;
    vekPlatformFaults::WatchBlockFrees(&FreeWatch::Watch, &watch);
    void* block = TrackedAlloc(16, kTag, 1);
    TrackedFree(block);
    // A module: its parameter array, then the module itself.
    vekModuleClass* module = VEK_NEW vekModuleClass();
    ASSERT_NE(module, nullptr);
    int32_t value = 0;
    module->AddParam(NewIntParam("p", &value, -1));
    delete module;
    // The hook holds the address of a local variable, so it has to be removed before watch goes
    // out of scope.
    vekPlatformFaults::WatchBlockFrees(nullptr, nullptr);

    // One plain block, then the module's table, then the module. The parameter record is not a
    // tracked block and does not appear.
    ASSERT_EQ(watch.blocks.size(), 3u);
    EXPECT_EQ(watch.blocks[0], block);
    EXPECT_EQ(watch.blocks[2], static_cast<void*>(module));
    EXPECT_EQ(watch.trackerToldFirst, (std::vector<bool>{true, true, true}));
    ExpectEngineClean();
}

TEST_F(TrackedMemoryTest, FreeOfNullCallsNothing) {
    TrackedFree(nullptr);
    TrackedFree(nullptr, kTag, 1);
    // Both forms return before telling the tracker, so a null pointer leaves no entry.
    EXPECT_TRUE(nyJournal::Entries().empty());
}

}  // namespace
