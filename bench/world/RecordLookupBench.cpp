// The stand-ins' answer to the watch for a free it never saw (a block
// libstdc++ took inside itself, freed by the plug-in's inlined code): is
// the address one of the engine's records? Asked of an address that is
// none, the common case, with the world's projector records live; the
// time per question stays flat as the records grow a thousandfold.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "driver/GuestSession.h"
#include "ny/nyStandIns.h"
#include "vekEngine.h"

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

}  // namespace

BENCHMARK_MAIN();
