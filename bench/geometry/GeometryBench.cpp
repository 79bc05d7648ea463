// The plan's geometry over generated levels (MapGenerator.h's WriteLevelMap):
// reading the map with its blocks, each block's outline from its planes,
// and the whole SVG plan of the run's record. Then the plan's cost at its
// worst: one solid of many planes, and markers stacked on one spot against
// as many spread over a grid. Then what the lights' reach adds to the
// plan's geometry, on a level of about 190 lights and on an arena of 2,000
// (WriteArenaMap): the record's geometry collected with the lights and
// without, the difference the reach's own cost.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "MapGenerator.h"
#include "MarkdownTable.h"
#include "SummaryReporter.h"
#include "geometry/BlockOutline.h"
#include "geometry/ConvexSolid.h"
#include "mapfile/MapKeyValues.h"
#include "mapfile/MapParser.h"
#include "vekhost/run/record/RunRecord.h"
#include "vekhost/run/report/SvgReport.h"

namespace {

struct Level {
    const char* name;
    int64_t columns, rows;
};
constexpr Level kLevels[] = {{"10x8", 10, 8}, {"40x40", 40, 40}};

// The light plug-in's radius unless its parameters say otherwise.
constexpr float kLightRadius = 300.0f;

template <typename Write>
std::string GeneratedText(Write write) {
    std::string text;
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return text;
    if (write(file) && std::fflush(file) == 0) {
        std::rewind(file);
        char buffer[1 << 16];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, got);
    }
    std::fclose(file);
    return text;
}

std::string LevelText(const Level& level) {
    return GeneratedText([&level](std::FILE* file) {
        return vekBench::WriteLevelMap(file, level.columns, level.rows);
    });
}

// What the run's record holds of a map before the plan is drawn: every
// entity at its origin, none of the class, and the map's geometry.
vekHost::RunRecord EntitiesOf(const vekHost::MapParseResult& map, bool lights) {
    vekHost::RunRecord record;
    record.mapPath = "level.map";
    record.className = "omni2";
    record.entities.resize(map.entities.size());
    for (std::size_t i = 0; i < map.entities.size(); ++i) {
        vekHost::EntityRow& row = record.entities[i];
        row.mapIndex = i;
        const vekHost::MapKeys& keys = map.entities[i].keys;
        if (const vekHost::MapKey* name = keys.Classname()) row.classname = name->value();
        float point[3];
        if (const vekHost::MapKey* origin = keys.Find("origin")) {
            row.originKey = true;
            if (vekHost::ParseOrigin(origin->value(), point)) {
                row.hasOrigin = true;
                row.position = {point[0], point[1], point[2]};
            }
        }
        // The light the plug-in asks for each entity of its class.
        if (lights && row.hasOrigin && row.classname == vekBench::kLightClassName) {
            vekHost::LightRow light;
            light.position = row.position;
            light.radius = kLightRadius;
            record.lights.push_back(light);
        }
    }
    return record;
}

vekHost::RunRecord RecordOf(const vekHost::MapParseResult& map) {
    vekHost::RunRecord record = EntitiesOf(map, false);
    vekHost::CollectMapGeometry(map, true, &record);
    return record;
}

// The record's geometry for the plan, with the lights' reach or without.
void BM_PlanGeometry(benchmark::State& state, const std::string& text, bool lights) {
    const vekHost::MapParseResult map = vekHost::ParseMap(std::string_view(text), "level.map");
    const vekHost::RunRecord entities = EntitiesOf(map, lights);
    std::size_t corners = 0;
    for (auto _ : state) {
        state.PauseTiming();
        vekHost::RunRecord record = entities;
        state.ResumeTiming();
        vekHost::CollectMapGeometry(map, true, &record);
        corners = record.reachCorners.size();
        benchmark::DoNotOptimize(corners);
    }
    state.counters["blocks"] = static_cast<double>(map.blocks.size());
    state.counters["lights"] = static_cast<double>(entities.lights.size());
    state.counters["reachCorners"] = static_cast<double>(corners);
}

void BM_ReadLevel(benchmark::State& state, const std::string& text) {
    std::size_t blocks = 0;
    for (auto _ : state) {
        const vekHost::MapParseResult map = vekHost::ParseMap(std::string_view(text), "level.map");
        blocks = map.blocks.size();
        benchmark::DoNotOptimize(blocks);
    }
    state.counters["blocks"] = static_cast<double>(blocks);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_OutlineBlocks(benchmark::State& state, const std::string& text) {
    const vekHost::MapParseResult map = vekHost::ParseMap(std::string_view(text), "level.map");
    for (auto _ : state) {
        std::size_t corners = 0;
        for (const vekHost::MapBlock& block : map.blocks)
            corners += vekHost::OutlineOfBlock(
                           map.text.substr(block.begin, block.end - block.begin), block.patch)
                           .corners.size();
        benchmark::DoNotOptimize(corners);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(map.blocks.size()));
}

void BM_RenderPlan(benchmark::State& state, const std::string& text) {
    const vekHost::MapParseResult map = vekHost::ParseMap(std::string_view(text), "level.map");
    const vekHost::RunRecord record = RecordOf(map);
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = vekHost::RenderSvgPlan(record).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["svgBytes"] = static_cast<double>(bytes);
}

// Planes all tangent to a sphere, spread evenly over it: none is redundant,
// so every one is cut and keeps a face.
std::vector<vekHost::Plane> SpherePlanes(int count) {
    std::vector<vekHost::Plane> planes;
    const double golden = 3.14159265358979323846 * (3 - std::sqrt(5.0));
    for (int i = 0; i < count; ++i) {
        const double z = 1 - 2 * (i + 0.5) / count;
        const double r = std::sqrt(1 - z * z);
        vekHost::Plane plane;
        vekHost::PlaneFromEquation(r * std::cos(golden * i), r * std::sin(golden * i), z, -1000,
                                   &plane);
        planes.push_back(plane);
    }
    return planes;
}

void BM_SolveManyPlanes(benchmark::State& state, int count) {
    const std::vector<vekHost::Plane> planes = SpherePlanes(count);
    std::size_t corners = 0;
    for (auto _ : state) {
        corners = vekHost::SolveConvexSolid(planes).vertices.size();
        benchmark::DoNotOptimize(corners);
    }
    state.counters["blocks"] = 1;
    state.counters["corners"] = static_cast<double>(corners);
}

// A run's record of `count` entities of the class and nothing else, all on
// one spot or 64 units apart on a square grid.
vekHost::RunRecord MarkersRecord(int count, bool stacked) {
    vekHost::RunRecord record;
    record.mapPath = "markers.map";
    record.className = "omni2";
    record.entities.resize(static_cast<std::size_t>(count));
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    for (int i = 0; i < count; ++i) {
        vekHost::EntityRow& row = record.entities[static_cast<std::size_t>(i)];
        row.mapIndex = static_cast<std::size_t>(i);
        row.classname = "omni2";
        row.ofClass = row.hasOrigin = row.originKey = true;
        row.position = stacked ? D3DXVECTOR3{64, 64, 64}
                               : D3DXVECTOR3{static_cast<float>(i % side * 64),
                                             static_cast<float>(i / side * 64), 64};
    }
    return record;
}

void BM_PlanMarkers(benchmark::State& state, int count, bool stacked) {
    const vekHost::RunRecord record = MarkersRecord(count, stacked);
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = vekHost::RenderSvgPlan(record).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["svgBytes"] = static_cast<double>(bytes);
}

std::vector<std::string> gRows;

void Register(const std::string& name, std::function<void(benchmark::State&)> body) {
    gRows.push_back(name);
    benchmark::RegisterBenchmark(name.c_str(), [body](benchmark::State& state) {
        body(state);
    })->Unit(benchmark::kMillisecond);
}

// The maps the reach is measured on, and its goal on each: what it may
// add to a run that draws the plan.
struct ReachMap {
    std::string name;
    std::string text;
    double goalMs;
};
std::vector<ReachMap> gReachMaps;

void PrintSummary(const vekBench::SummaryReporter& reporter) {
    std::printf(
        "The plan's geometry over generated levels, one solid of many planes, and markers\n\n");
    vekBench::MarkdownTable table({"operation", "CPU ms per call", "blocks"});
    for (const std::string& name : gRows)
        table.AddRow({name, vekBench::Fixed(reporter.CpuNanoseconds(name) / 1e6, 2),
                      vekBench::Fixed(reporter.Counter(name, "blocks"), 0)});
    table.Print(stdout);
    std::printf("\nWhat the lights' reach adds to the plan's geometry\n\n");
    vekBench::MarkdownTable reach(
        {"map", "lights", "blocks", "geometry ms", "with reach ms", "reach adds ms", "goal ms"});
    for (const ReachMap& map : gReachMaps) {
        const std::string without = "PlanGeometry/" + map.name;
        const std::string with = "PlanGeometryWithReach/" + map.name;
        const double plain = reporter.CpuNanoseconds(without) / 1e6;
        const double reached = reporter.CpuNanoseconds(with) / 1e6;
        reach.AddRow({map.name, vekBench::Fixed(reporter.Counter(with, "lights"), 0),
                      vekBench::Fixed(reporter.Counter(with, "blocks"), 0),
                      vekBench::Fixed(plain, 2), vekBench::Fixed(reached, 2),
                      vekBench::Fixed(reached - plain, 2), vekBench::Fixed(map.goalMs, 0)});
    }
    reach.Print(stdout);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 1) {
        std::fprintf(stderr, "unknown option %s\n", argv[1]);
        return 2;
    }
    std::vector<std::string> texts;
    texts.reserve(sizeof kLevels / sizeof kLevels[0]);
    for (const Level& level : kLevels) {
        texts.push_back(LevelText(level));
        if (texts.back().empty()) {
            std::fprintf(stderr, "cannot generate the level %s\n", level.name);
            return 1;
        }
        const std::string& text = texts.back();
        const std::string suffix = std::string("/") + level.name;
        Register("ReadLevel" + suffix,
                 [&text](benchmark::State& state) { BM_ReadLevel(state, text); });
        Register("OutlineBlocks" + suffix,
                 [&text](benchmark::State& state) { BM_OutlineBlocks(state, text); });
        Register("RenderPlan" + suffix,
                 [&text](benchmark::State& state) { BM_RenderPlan(state, text); });
    }
    // A brush of as many planes as an editor writes at most, and ten times
    // that, which the plan refuses but the solver must still bear.
    for (const int planes : {1024, 10000})
        Register("SolveConvexSolid/" + std::to_string(planes) + " planes",
                 [planes](benchmark::State& state) { BM_SolveManyPlanes(state, planes); });
    // The most markers drawn one by one, and a plan counted in cells.
    for (const int markers : {20000, 100000})
        for (const bool stacked : {true, false})
            Register("RenderPlan/" + std::to_string(markers) + (stacked ? " stacked" : " spread"),
                     [markers, stacked](benchmark::State& state) {
                         BM_PlanMarkers(state, markers, stacked);
                     });
    gReachMaps.push_back(ReachMap{"level-10x9", LevelText(Level{"10x9", 10, 9}), 50.0});
    gReachMaps.push_back(ReachMap{
        "arena-2000",
        GeneratedText([](std::FILE* file) { return vekBench::WriteArenaMap(file, 2000); }), 500.0});
    for (const ReachMap& map : gReachMaps) {
        if (map.text.empty()) {
            std::fprintf(stderr, "cannot generate the map %s\n", map.name.c_str());
            return 1;
        }
        const std::string& text = map.text;
        for (const bool lights : {false, true}) {
            Register(
                (lights ? "PlanGeometryWithReach/" : "PlanGeometry/") + map.name,
                [&text, lights](benchmark::State& state) { BM_PlanGeometry(state, text, lights); });
        }
    }
    vekBench::SummaryReporter reporter;
    return vekBench::RunAndSummarize(reporter, [&] { PrintSummary(reporter); });
}
