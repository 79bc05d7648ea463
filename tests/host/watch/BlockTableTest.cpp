// The block table past its first growth: every block found again with its
// size, caller and order, an address given again after its free live once
// more, a taken-back address told from one never seen, before a growth as
// after it.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "watch/BlockTable.h"

namespace {

const void* Address(uintptr_t n) { return reinterpret_cast<const void*>(0x10000 + n * 16); }

TEST(BlockTable, KeepsEveryBlockThroughGrowthAndTellsTakenBackFromUnseen) {
    vekWatch::BlockTable table;
    EXPECT_FALSE(table.Lookup(Address(1)).has_value());
    constexpr uintptr_t kBlocks = 20000;  // several growths past the first 4096 slots
    for (uintptr_t n = 0; n < kBlocks; ++n)
        ASSERT_TRUE(table.Give(Address(n), n + 1, Address(n + 7)));
    for (uintptr_t n = 0; n < kBlocks; n += 2)
        ASSERT_EQ(table.Take(Address(n)), vekWatch::BlockTable::Taken::kWasLive) << n;
    EXPECT_EQ(table.Take(Address(0)), vekWatch::BlockTable::Taken::kTakenBefore);
    EXPECT_EQ(table.Take(Address(kBlocks)), vekWatch::BlockTable::Taken::kNeverSeen);

    for (uintptr_t n = 0; n < kBlocks; ++n) {
        const std::optional<vekWatch::BlockTable::Entry> entry = table.Lookup(Address(n));
        ASSERT_TRUE(entry.has_value()) << n;
        EXPECT_EQ(entry->size, n + 1);
        EXPECT_EQ(entry->caller, Address(n + 7));
        EXPECT_EQ(entry->order, n);
        EXPECT_EQ(entry->live, n % 2 == 1);
    }
    EXPECT_FALSE(table.Lookup(Address(kBlocks)).has_value());

    std::vector<uint32_t> live;
    table.ForEachLive(
        [&live](const vekWatch::BlockTable::Entry& entry) { live.push_back(entry.order); });
    EXPECT_EQ(live.size(), kBlocks / 2);

    // The heap hands a freed address out again: live, with the new size and order.
    ASSERT_TRUE(table.Give(Address(0), 99, nullptr));
    EXPECT_TRUE(table.Lookup(Address(0))->live);
    EXPECT_EQ(table.Lookup(Address(0))->size, 99u);
    EXPECT_EQ(table.Lookup(Address(0))->order, kBlocks);

    // A size past 32 bits is kept as the largest the table holds, not wrapped.
    ASSERT_TRUE(table.Give(Address(kBlocks + 1), static_cast<std::size_t>(-1), nullptr));
    EXPECT_EQ(table.Lookup(Address(kBlocks + 1))->size, vekWatch::BlockTable::kLargest);

    table.Clear();
    EXPECT_FALSE(table.Lookup(Address(1)).has_value());
}

// A block freed while the table is small, then a growth: the second free
// of it is still told as one, not taken for a block the watch never saw.
TEST(BlockTable, ABlockFreedBeforeAGrowthIsStillKnownAsFreed) {
    vekWatch::BlockTable table;
    ASSERT_TRUE(table.Give(Address(0), 8, nullptr));
    ASSERT_EQ(table.Take(Address(0)), vekWatch::BlockTable::Taken::kWasLive);
    for (uintptr_t n = 1; n < 10000; ++n) ASSERT_TRUE(table.Give(Address(n), 8, nullptr));
    EXPECT_EQ(table.Take(Address(0)), vekWatch::BlockTable::Taken::kTakenBefore);
    ASSERT_TRUE(table.Lookup(Address(0)).has_value());
    EXPECT_FALSE(table.Lookup(Address(0))->live);
}

// Which live block an address points into, however the addresses came
// into the table: few or many new since the last question, before and after
// a growth, with blocks taken back lying between the live block's start and
// the address (up to the few the search passes, and past them).
TEST(BlockTable, FindsTheLiveBlockAnAddressPointsIntoAsTheTableChanges) {
    vekWatch::BlockTable table;
    const auto at = [](uintptr_t n, uintptr_t offset) {
        return reinterpret_cast<const void*>(0x10000 + n * 16 + offset);
    };
    const auto holder = [&table](const void* address) -> const void* {
        const std::optional<vekWatch::BlockTable::Entry> entry = table.LiveHolding(address);
        return entry ? entry->address : nullptr;
    };
    // Block 0 of 64 bytes, block 100 of 16.
    ASSERT_TRUE(table.Give(at(0, 0), 64, nullptr));
    ASSERT_TRUE(table.Give(at(100, 0), 16, nullptr));
    EXPECT_EQ(holder(at(0, 8)), at(0, 0));
    EXPECT_EQ(holder(at(0, 63)), at(0, 0));
    EXPECT_EQ(holder(at(0, 0)), nullptr);   // its start is the block itself
    EXPECT_EQ(holder(at(0, 64)), nullptr);  // one past its end
    EXPECT_EQ(holder(at(50, 0)), nullptr);
    EXPECT_EQ(holder(at(0x7FFF, 0)), nullptr);

    // Blocks taken back inside block 0's bytes, from before it was given
    // again: the live one before them still holds the address.
    ASSERT_EQ(table.Take(at(0, 0)), vekWatch::BlockTable::Taken::kWasLive);
    EXPECT_EQ(holder(at(0, 8)), nullptr);
    for (uintptr_t n = 1; n < 4; ++n) ASSERT_TRUE(table.Give(at(n, 0), 16, nullptr));
    for (uintptr_t n = 1; n < 4; ++n)
        ASSERT_EQ(table.Take(at(n, 0)), vekWatch::BlockTable::Taken::kWasLive);
    ASSERT_TRUE(table.Give(at(0, 0), 64, nullptr));
    EXPECT_EQ(holder(at(3, 8)), at(0, 0));

    // New addresses by the tens, by the hundred, then by the thousands
    // (through growths), each asked about at once.
    uintptr_t next = 200;
    for (const uintptr_t added : {10u, 100u, 300u, 20000u}) {
        for (uintptr_t n = next; n < next + added; ++n)
            ASSERT_TRUE(table.Give(at(n * 2, 0), 24, nullptr));
        EXPECT_EQ(holder(at(next * 2, 8)), at(next * 2, 0)) << added;
        EXPECT_EQ(holder(at((next + added - 1) * 2, 23)), at((next + added - 1) * 2, 0)) << added;
        EXPECT_EQ(holder(at((next + added - 1) * 2, 24)), nullptr) << added;
        EXPECT_EQ(holder(at(100, 4)), at(100, 0)) << added;
        next += added;
    }

    // More blocks taken back inside a live one than the search passes.
    const uintptr_t big = 0x100000;
    for (uintptr_t n = big + 1; n < big + 200; ++n) ASSERT_TRUE(table.Give(at(n, 0), 16, nullptr));
    for (uintptr_t n = big + 1; n < big + 200; ++n)
        ASSERT_EQ(table.Take(at(n, 0)), vekWatch::BlockTable::Taken::kWasLive);
    ASSERT_TRUE(table.Give(at(big, 0), 200 * 16, nullptr));
    EXPECT_EQ(holder(at(big + 199, 8)), at(big, 0));

    table.Clear();
    EXPECT_EQ(holder(at(100, 4)), nullptr);
}

}  // namespace
