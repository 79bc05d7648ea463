// The watch on the probe library, alike on both platforms: a realloc moves
// its block's record, and the host's own heap calls are never seen.
#include "ProbeCases.h"

#include <cstdlib>

namespace {

using vekWatchTest::ImportWatch;
using vekWatchTest::Probe;

TEST_F(ImportWatch, ReallocMovesTheRecordAndTheHostsOwnHeapIsNotSeen) {
    void* block = Probe<void*(std::size_t)>("ProbeMalloc")(8);
    void* grown = Probe<void*(void*, std::size_t)>("ProbeRealloc")(block, 4096);
    ASSERT_EQ(vekWatch::LiveBlocks().size(), 1u);
    EXPECT_EQ(vekWatch::LiveBlocks()[0].address, grown);
    EXPECT_EQ(vekWatch::LiveBlocks()[0].size, 4096u);
    void* hosts = std::malloc(32);
    EXPECT_EQ(vekWatch::LiveBlocks().size(), 1u);
    std::free(hosts);
    Probe<void(void*)>("ProbeFree")(grown);
    EXPECT_TRUE(vekWatch::LiveBlocks().empty());
    EXPECT_TRUE(vekWatch::BadFrees().empty());
}

}  // namespace
