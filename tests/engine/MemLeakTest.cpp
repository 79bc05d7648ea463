// MemLeakTest.cpp - the leak tracker.
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "session/EngineVerdict.h"
#include "vekEngine.h"

using MemLeak = EngineTest;

namespace {
// Drives the leak tracker through the engine's alloc, free and failure calls, then checks it from
// two sides: the tracker's own lists and counts, and the leak part of the engine verdict. A misuse
// returns -1 and is remembered, while accepted calls return 0. Blocks are tagged with kFile, a
// single array with one address, so a test can tell a kept pointer from a copied text.
const char kFile[] = "cusOmni2.cpp";

// Asks for a new verdict at each call, so the answer reflects the tracker at that moment. Live
// blocks and misuses make it false; recorded failures do not.
bool TrackerClean() { return vekDriver::JudgeEngine().leaks.clean; }
}  // namespace

TEST_F(MemLeak, LiveBlocksKeepAllocationOrderAndTheTagPointer) {
    int blocks[4];
    // Addresses in falling order, so hash order or address order would show.
    for (int i = 3; i >= 0; --i) EXPECT_EQ(vekMemLeak_Alloc(&blocks[i], kFile, 100 + i), 0);
    // Allocated as 3, 2, 1, 0, the list must read 3, 1, 0 once block 2 is gone: a removal from the
    // middle may not reorder the rest.
    EXPECT_EQ(vekMemLeak_Free(&blocks[2]), 0);

    const std::vector<nyMemLeak::Block> live = nyMemLeak::LiveBlocks();
    ASSERT_EQ(live.size(), 3u);
    EXPECT_EQ(live[0].address, &blocks[3]);
    EXPECT_EQ(live[1].address, &blocks[1]);
    EXPECT_EQ(live[2].address, &blocks[0]);
    EXPECT_EQ(live[2].sourceLine, 100);
    EXPECT_EQ(live[0].sourceFile, kFile);  // the same pointer, not a copy
    EXPECT_EQ(nyMemLeak::LiveCount(), 3u);
    EXPECT_EQ(nyMemLeak::AllocCount(), 4u);
    EXPECT_EQ(nyMemLeak::FreeCount(), 1u);
    EXPECT_FALSE(TrackerClean());

    for (int i : {0, 1, 3}) vekMemLeak_Free(&blocks[i]);
    EXPECT_TRUE(TrackerClean());
    EXPECT_TRUE(nyMemLeak::LiveBlocks().empty());
}

TEST_F(MemLeak, AddressFreedCanBeAllocatedAgain) {
    int block;
    vekMemLeak_Alloc(&block, kFile, 1);
    vekMemLeak_Free(&block);
    EXPECT_EQ(vekMemLeak_Alloc(&block, kFile, 2), 0);
    ASSERT_EQ(nyMemLeak::LiveBlocks().size(), 1u);
    EXPECT_EQ(nyMemLeak::LiveBlocks()[0].sourceLine, 2);
    EXPECT_TRUE(nyMemLeak::DuplicateAllocs().empty());
}

TEST_F(MemLeak, MisusesAreKeptAndMakeItUnclean) {
    int known, unknown;
    vekMemLeak_Alloc(&known, kFile, 1);
    // Refused because the address is already live; the block still needs just one free.
    EXPECT_EQ(vekMemLeak_Alloc(&known, kFile, 2), -1);
    EXPECT_EQ(vekMemLeak_Free(&known), 0);
    EXPECT_EQ(vekMemLeak_Free(&known), -1);    // twice
    EXPECT_EQ(vekMemLeak_Free(&unknown), -1);  // never allocated
    EXPECT_EQ(vekMemLeak_Free(nullptr), -1);

    // Bad frees are listed in call order, the null included. They do not count as frees, so
    // FreeCount stays at 1.
    EXPECT_EQ(nyMemLeak::BadFrees(), (std::vector<void*>{&known, &unknown, nullptr}));
    EXPECT_EQ(nyMemLeak::DuplicateAllocs(), (std::vector<void*>{&known}));
    EXPECT_EQ(nyMemLeak::LiveCount(), 0u);
    EXPECT_EQ(nyMemLeak::FreeCount(), 1u);
    EXPECT_FALSE(TrackerClean());

    nyMemLeak::Reset();
    EXPECT_TRUE(TrackerClean());
    EXPECT_TRUE(nyMemLeak::BadFrees().empty());
    EXPECT_EQ(nyMemLeak::AllocCount(), 0u);
}

TEST_F(MemLeak, DuplicateAllocKeepsTheFirstTag) {
    int block;
    vekMemLeak_Alloc(&block, kFile, 1);
    // The refused second alloc changes neither the tag nor AllocCount.
    vekMemLeak_Alloc(&block, kFile, 2);
    ASSERT_EQ(nyMemLeak::LiveBlocks().size(), 1u);
    EXPECT_EQ(nyMemLeak::LiveBlocks()[0].sourceLine, 1);
    EXPECT_EQ(nyMemLeak::AllocCount(), 1u);
}

TEST_F(MemLeak, FailuresAreKeptButLeaveItClean) {
    // A failed allocation leaves no block to free, so it is listed with its size and tag but does
    // not count against the verdict.
    EXPECT_EQ(vekMemLeak_AllocFailed(424, kFile, 77), 0);
    ASSERT_EQ(nyMemLeak::Failures().size(), 1u);
    EXPECT_EQ(nyMemLeak::Failures()[0].size, 424u);
    EXPECT_EQ(nyMemLeak::Failures()[0].sourceFile, kFile);
    EXPECT_EQ(nyMemLeak::Failures()[0].sourceLine, 77);
    EXPECT_TRUE(TrackerClean());
    EXPECT_EQ(nyJournal::Describe(nyJournal::Entries().at(0)),
              "vekMemLeak_AllocFailed(424, cusOmni2.cpp, 77)");
}

// The three variables play different parts: live stays allocated, freed only raises the totals to
// 2 allocated and 1 freed, and stray was never allocated. The null file name must print as (null).
TEST_F(MemLeak, ReportNamesCountsAndEveryProblem) {
    int live, freed, stray;
    vekMemLeak_Alloc(&live, kFile, 123);
    vekMemLeak_Alloc(&freed, kFile, 124);
    vekMemLeak_Free(&freed);
    vekMemLeak_Free(&stray);
    vekMemLeak_AllocFailed(64, nullptr, 9);

    const std::string expected =
        "leak tracker: 2 allocated, 1 freed, 1 live, 1 bad frees, 0 duplicate allocs, "
        "1 failures\n"
        "  live " +
        nyJournal::ArgPointer(&live) +
        " cusOmni2.cpp:123\n"
        "  bad free " +
        nyJournal::ArgPointer(&stray) +
        "\n"
        "  failed 64 bytes at (null):9\n";
    EXPECT_EQ(vekDriver::JudgeEngine().leaks.report, expected);
}

TEST_F(MemLeak, ManyBlocksStayCheap) {
    // Per-call work that grows with the live set would time out here.
    nyJournal::SetMode(nyJournal::Mode::kCountersOnly);
    std::vector<char> arena(200000);
    // Each byte's address stands for one block; the tracker is told only addresses and tags, so no
    // separate allocations are needed.
    for (char& byte : arena) vekMemLeak_Alloc(&byte, kFile, 1);
    // Frees the even indices, which leaves 100000 blocks, from index 1 to 199999, the last byte of
    // the arena.
    for (std::size_t i = 0; i < arena.size(); i += 2) vekMemLeak_Free(&arena[i]);
    const std::vector<nyMemLeak::Block> live = nyMemLeak::LiveBlocks();
    ASSERT_EQ(live.size(), arena.size() / 2);
    EXPECT_EQ(live.front().address, &arena[1]);
    EXPECT_EQ(live.back().address, &arena.back());
}
