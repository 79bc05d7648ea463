// The run's two report forms over the same run record: the text report
// and the JSON report written to /dev/null, in alternating rounds, and the
// JSON's time as a share of the text's. The record is made once per map,
// as vekhost run makes it: the map read, the light's class run on its
// entities for one frame, the engine's record and the map's brush and
// patch counts collected.
//
//   benchReport --maps=DIR --sizes=1000,1000000 [--plugin=PATH] [benchmark options]
//
// DIR holds world-N.map for every size (bench/map generates them).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchOptions.h"
#include "MarkdownTable.h"
#include "PluginLibrary.h"
#include "SummaryReporter.h"
#include "session/GuestSession.h"
#include "driver/PluginWorld.h"
#include "mapfile/MapParser.h"
#include "ny/nyWorld.h"
#include "vekhost/run/record/RunProblems.h"
#include "vekhost/run/record/RunRecord.h"
#include "vekhost/run/report/JsonReport.h"
#include "vekhost/run/report/TextReport.h"

namespace {

constexpr const char* kClassName = "omni2";

struct Options {
    std::string maps;
    std::vector<uint64_t> sizes;
    std::string plugin = vekBench::BuiltPluginPath();
};

Options gOptions;
const vekBench::PluginLibrary* gPlugin = nullptr;

std::string SizeText(uint64_t size) { return std::to_string(size); }
std::string MapPath(uint64_t size) { return gOptions.maps + "/world-" + SizeText(size) + ".map"; }

// One record at a time: the largest holds a row for each of a million
// entities.
class RecordCache {
public:
    const vekHost::RunRecord* Get(uint64_t size, std::string* error) {
        if (record_ != nullptr && size == size_) return record_.get();
        record_.reset();
        auto record = std::make_unique<vekHost::RunRecord>();
        if (!Make(MapPath(size), record.get(), error)) return nullptr;
        record_ = std::move(record);
        size_ = size;
        return record_.get();
    }

private:
    static bool Make(const std::string& path, vekHost::RunRecord* record, std::string* error) {
        vekHost::MapParseResult map = vekHost::ParseMapFile(path);
        if (!map.ok) {
            *error = map.error;
            return false;
        }
        record->mapPath = path;
        record->pluginPath = gOptions.plugin;
        record->className = kClassName;
        record->autosavePath = std::string(kClassName) + ".txt";
        record->frames = 1;
        vekDriver::GuestSession session(nyJournal::Mode::kRequests);
        vekDriver::PluginWorld world;
        if (!world.Build(map, kClassName, path, error)) return false;
        vekDriver::ClassObject light = gPlugin->NewClass(kClassName);
        if (light.IsNull()) {
            *error = "the factory made no class";
            return false;
        }
        world.Run(light, 1);
        light.Delete();
        vekHost::RunFacts facts;
        facts.guest = session.Finish(world, map.entities, vekDriver::SessionEnd{});
        vekHost::AdoptGuestRecord(&facts.guest, record);
        // The brush and patch counts of every row, the plan not drawn.
        vekHost::CollectMapGeometry(map, false, record);
        record->problems = vekHost::DecideProblems(facts, *record);
        nyWorld::Reset();
        return true;
    }

    uint64_t size_ = 0;
    std::unique_ptr<vekHost::RunRecord> record_;
};

RecordCache gRecords;

// Thread CPU time, the writes' system time included: another process
// taking the core for a while does not land on either report.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 != 0 ? values[half] : (values[half - 1] + values[half]) / 2.0;
}

constexpr int kRounds = 5;

// Both reports of one record, in alternating order round by round so that
// drift in the machine's speed reaches both alike; the medians are
// compared.
void BM_JsonAgainstText(benchmark::State& state, uint64_t size) {
    std::string error;
    const vekHost::RunRecord* record = gRecords.Get(size, &error);
    if (record == nullptr) return state.SkipWithError(error.c_str());
    std::FILE* sink = std::fopen("/dev/null", "wb");
    if (sink == nullptr) return state.SkipWithError("cannot open /dev/null");
    std::vector<double> textSeconds;
    std::vector<double> jsonSeconds;
    bool textFirst = true;
    for (auto _ : state) {
        for (int loop = 0; loop < 2; ++loop) {
            const bool text = (loop == 0) == textFirst;
            const double start = ThreadSeconds();
            const bool written = text ? vekHost::WriteTextReport(*record, sink)
                                      : vekHost::WriteJsonReport(*record, sink);
            (text ? textSeconds : jsonSeconds).push_back(ThreadSeconds() - start);
            if (!written) {
                std::fclose(sink);
                return state.SkipWithError("a report could not be written");
            }
        }
        textFirst = !textFirst;
    }
    std::fclose(sink);
    const double text = Median(textSeconds);
    const double json = Median(jsonSeconds);
    state.counters["text_ms"] = text * 1e3;
    state.counters["json_ms"] = json * 1e3;
    state.counters["json_per_text"] = json / text;
    state.counters["entities"] = static_cast<double>(record->classEntities);
}

std::string Name(uint64_t size) { return "JsonAgainstText/" + SizeText(size); }

void PrintSummary(const vekBench::SummaryReporter& reporter) {
    using vekBench::Fixed;
    std::printf("The run's reports over one run record, to /dev/null, median of %d rounds\n\n",
                kRounds);
    vekBench::MarkdownTable table(
        {"map entities", "class entities", "text report ms", "JSON report ms", "JSON / text"});
    for (uint64_t size : gOptions.sizes) {
        const std::string name = Name(size);
        table.AddRow({SizeText(size), Fixed(reporter.Counter(name, "entities"), 0),
                      Fixed(reporter.Counter(name, "text_ms"), 1),
                      Fixed(reporter.Counter(name, "json_ms"), 1),
                      Fixed(reporter.Counter(name, "json_per_text"), 2)});
    }
    table.Print(stdout);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        auto value = [&](const char* prefix) { return vekBench::OptionValue(argv[i], prefix); };
        if (const char* maps = value("--maps=")) {
            gOptions.maps = maps;
        } else if (const char* sizes = value("--sizes=")) {
            if (!vekBench::ParseSizes(sizes, &gOptions.sizes)) {
                std::fprintf(stderr, "--sizes: expected a list of counts of 2 or more\n");
                return 2;
            }
        } else if (const char* plugin = value("--plugin=")) {
            gOptions.plugin = plugin;
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (gOptions.maps.empty() || gOptions.sizes.empty()) {
        std::fprintf(stderr, "usage: benchReport --maps=DIR --sizes=N,... [--plugin=PATH]\n");
        return 2;
    }
    vekBench::PluginLibrary plugin;
    std::string error;
    if (!plugin.Open(gOptions.plugin, &error)) {
        std::fprintf(stderr, "cannot load the plug-in: %s\n", error.c_str());
        return 1;
    }
    gPlugin = &plugin;
    for (uint64_t size : gOptions.sizes) {
        benchmark::RegisterBenchmark(Name(size).c_str(), BM_JsonAgainstText, size)
            ->Iterations(kRounds)
            ->Unit(benchmark::kMillisecond);
    }
    vekBench::SummaryReporter reporter;
    return vekBench::RunAndSummarize(reporter, [&] { PrintSummary(reporter); });
}
