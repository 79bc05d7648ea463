// The answers to the watch for a free it never saw (a block libstdc++ took
// inside itself, freed by the plug-in's inlined code): is the address one
// of the engine's records, the stand-ins' question, and does it point into
// a block the plug-in holds, the watch's own? Asked of an address that is
// none, the common case, with the world's projector records or the
// plug-in's blocks live; the time per question stays flat as they grow a
// thousandfold. The watch's search is set against the scan of its table
// that it replaced.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "session/GuestSession.h"
#include "ny/nyStandIns.h"
#include "vekEngine.h"
#include "watch/BlockTable.h"

namespace {

void BM_ProjectorRecordHoldingOfAForeignBlock(benchmark::State& state) {
    const vekDriver::GuestSession session(nyJournal::Mode::kCountersOnly);
    for (int64_t i = 0; i < state.range(0); ++i)
        vekQWorld_AllocateProj(PROJECTION_TYPE_2, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0,
                               0);
    std::vector<char> foreign(64);
    std::size_t offset = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(nyWorld::ProjectorRecordHolding(foreign.data(), &offset));
    nyStandIns::Reset();
}
BENCHMARK(BM_ProjectorRecordHoldingOfAForeignBlock)->RangeMultiplier(10)->Range(1000, 1000000);

// The plug-in's blocks as a heap lays them out, one in eight taken back.
struct HeldBlocks {
    explicit HeldBlocks(int64_t count) {
        for (int64_t i = 0; i < count; ++i) {
            table.Give(Address(i), 40, nullptr);
            if (i % 8 == 7) table.Take(Address(i));
        }
    }
    static const void* Address(int64_t i) {
        return reinterpret_cast<const void*>(uintptr_t{0x10000000} +
                                             static_cast<uintptr_t>(i) * 48);
    }
    vekWatch::BlockTable table;
};

void BM_WatchLiveHoldingOfAForeignBlock(benchmark::State& state) {
    HeldBlocks blocks(state.range(0));
    std::vector<char> foreign(64);
    for (auto _ : state) benchmark::DoNotOptimize(blocks.table.LiveHolding(foreign.data()));
}
BENCHMARK(BM_WatchLiveHoldingOfAForeignBlock)->RangeMultiplier(10)->Range(1000, 1000000);

void BM_WatchScanOfAForeignBlock(benchmark::State& state) {
    HeldBlocks blocks(state.range(0));
    std::vector<char> foreign(64);
    const char* at = foreign.data();
    for (auto _ : state) {
        const void* holder = nullptr;
        blocks.table.ForEachLive([&holder, at](const vekWatch::BlockTable::Entry& entry) {
            const char* start = static_cast<const char*>(entry.address);
            if (holder == nullptr && at > start && at < start + entry.size) holder = start;
        });
        benchmark::DoNotOptimize(holder);
    }
}
BENCHMARK(BM_WatchScanOfAForeignBlock)->RangeMultiplier(10)->Range(1000, 1000000);

}  // namespace

BENCHMARK_MAIN();
