// The world's search for keys given twice over one entity of many keys:
// the time per key stays flat as the keys grow a thousandfold, where
// comparing pair with pair made it grow with the keys (100,000 keys took
// 8.9 s, 1,000,000 did not finish in 120 s). Each entity repeats every
// thousandth key once, so the warnings are few and the search is what is
// timed, with the world's copy of the key sources beside it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "driver/PluginWorld.h"
#include "mapfile/MapParser.h"

namespace {

std::string EntityOfKeys(int64_t keys) {
    std::string map = "{\n\"classname\" \"omni2\"\n";
    for (int64_t i = 0; i < keys; ++i) {
        map += "\"k" + std::to_string(i) + "\" \"v\"\n";
        if (i % 1000 == 999) map += "\"k" + std::to_string(i / 2) + "\" \"again\"\n";
    }
    map += "}\n";
    return map;
}

void BM_WorldBuildOfOneEntity(benchmark::State& state) {
    const int64_t keys = state.range(0);
    vekHost::MapParseResult map = vekHost::ParseMapText(EntityOfKeys(keys), "keys.map");
    if (!map.ok) {
        state.SkipWithError(map.error.c_str());
        return;
    }
    std::size_t warnings = 0;
    for (auto _ : state) {
        vekDriver::PluginWorld world;
        std::string error;
        if (!world.Build(map, "omni2", "keys.map", &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        warnings = world.Warnings().size();
        benchmark::DoNotOptimize(warnings);
    }
    state.counters["warnings"] = static_cast<double>(warnings);
    // Seconds per key, shown in ns: flat across the sizes means linear.
    state.counters["per_key"] = benchmark::Counter(
        static_cast<double>(keys),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WorldBuildOfOneEntity)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
