// From map text to a built world over generated maps of growing size:
// parse throughput against the bare tokenizing loop over the same bytes,
// world-build time per entity (step by step), and the
// peak memory of a whole process that builds the world. Per-entity figures
// that stay flat across sizes show linear growth.
//
//   benchMap --maps=DIR --sizes=1000,10000 --driver=PATH --launcher=PATH
//            [--host=PATH] [--plugin=PATH] [--peak-runs=N] [benchmark options]
//
// DIR holds world-N.map for every size and world-1.map, whose lone
// worldspawn gives the fixed cost of a process the per-entity memory
// figures leave out.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BareTokenizer.h"
#include "BenchOptions.h"
#include "MarkdownTable.h"
#include "PluginLibrary.h"
#include "SummaryReporter.h"
#include "WorldBuild.h"
#include "common/ReadWholeFile.h"
#include "session/GuestSession.h"
#include "map/MapGenerator.h"
#include "mapfile/MapParser.h"
#include "ny/nyJournal.h"
#include "ny/nyMemLeak.h"
#include "ny/nyShader.h"
#include "ny/nyStandIns.h"
#include "ny/nyWorld.h"
#include "platform/HostPlatform.h"

namespace {

using nyJournal::Mode;

// Filled by main before a benchmark is registered and read from then on. An empty host leaves out
// the host benchmarks and their tables; the plug-in falls back to the one this build made.
struct Options {
    std::string maps;
    std::vector<uint64_t> sizes;
    std::string driver;
    std::string host;
    std::string launcher;
    int peakRuns = 3;
    std::string plugin = vekBench::BuiltPluginPath();
};

Options gOptions;
// Points at a local of main, set before the benchmarks run. They run inside main, so the library
// is still open whenever BM_WorldBuild uses it.
const vekBench::PluginLibrary* gPlugin = nullptr;

// These texts end the benchmark names, and PrintSummary looks some of them up by the literals
// "CountersOnly" and "Full". A changed text must change there too, or those columns show "-".
const char* ModeName(Mode mode) { return mode == Mode::kFull ? "Full" : "CountersOnly"; }
const char* JournalOption(Mode mode) {
    return mode == Mode::kFull ? "--journal=full" : "--journal=counters";
}

std::string SizeText(uint64_t size) { return std::to_string(size); }
std::string MapPath(uint64_t size) { return gOptions.maps + "/world-" + SizeText(size) + ".map"; }

// One map's text at a time: the largest is a few hundred megabytes.
class LoadedMap {
public:
    // The returned pointer holds until a call for another size. After a failed read text_ stays
    // null, so the next call reads the file again, even for the size loaded last.
    const std::string* Get(uint64_t size, std::string* error) {
        if (size != size_ || text_ == nullptr) {
            // Freed before the next file is read, so that two large maps are not in memory
            // together.
            text_.reset();
            auto text = std::make_unique<std::string>();
            if (!vekHost::ReadWholeFile(MapPath(size), text.get(), error)) return nullptr;
            text_ = std::move(text);
            size_ = size;
        }
        return text_.get();
    }

private:
    uint64_t size_ = 0;
    std::unique_ptr<std::string> text_;
};

// Shared by the in-process benchmarks. main registers those of one size next to each other, so in
// that order one read serves them.
LoadedMap gMap;
// Text bytes by map size, left by BM_ParseAgainstBare for the throughput columns of PrintSummary.
std::map<uint64_t, double> gMapBytes;

// Thread CPU time: another process taking the core for a while does not
// land on whichever of the two loops happened to be running.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Takes a copy because sorting reorders it, and needs at least one value. Nine rounds give the
// fifth smallest; an even count averages the middle two, so 1, 2, 4, 10 gives 3.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 != 0 ? values[half] : (values[half - 1] + values[half]) / 2.0;
}

// Rounds of each loop, and the bytes a round reads at least: a small map
// is read several times in a round so that one round is not all clock.
constexpr int kParseRounds = 9;
constexpr double kRoundBytes = 16.0 * 1024.0 * 1024.0;

// The reader as the host runs it (over a buffer of the file's bytes, which
// it takes and terminates its texts in) against the bare tokenizing loop
// over the same bytes, in alternating rounds so that drift in the
// machine's speed reaches both alike. The medians of the rounds are
// compared, which a round slowed by load does not move. Copying the bytes
// in and freeing the entities are no part of reading the map.
void BM_ParseAgainstBare(benchmark::State& state, uint64_t size) {
    std::string error;
    const std::string* text = gMap.Get(size, &error);
    if (text == nullptr) return state.SkipWithError(error.c_str());
    const double mapBytes = static_cast<double>(text->size());
    gMapBytes[size] = mapBytes;
    // A 6 MiB map gives ceil(16 / 6) = 3 passes. One of 40 MiB gives a single pass.
    const int passes = static_cast<int>(std::max(1.0, std::ceil(kRoundBytes / mapBytes)));
    std::vector<double> parseSeconds;
    std::vector<double> bareSeconds;
    bool parseFirst = true;
    for (auto _ : state) {
        for (int loop = 0; loop < 2; ++loop) {
            // With parseFirst true, loop 0 parses and loop 1 runs the bare loop; with it false the
            // two swap. Flipping it after each round keeps either reader from always running
            // first, on whatever cache state the other left.
            const bool parse = (loop == 0) == parseFirst;
            double seconds = 0.0;
            for (int pass = 0; pass < passes; ++pass) {
                if (parse) {
                    // The parser consumes its buffer, so each pass needs a fresh copy, made before
                    // the clock is read.
                    std::string bytes = *text;
                    const double start = ThreadSeconds();
                    auto result = std::make_unique<vekHost::MapParseResult>(
                        vekHost::ParseMapText(std::move(bytes), "map"));
                    // The clock stops while result still owns the entities. They are freed at the
                    // end of the block, outside the measured span.
                    seconds += ThreadSeconds() - start;
                    if (!result->ok) return state.SkipWithError(result->error.c_str());
                    benchmark::DoNotOptimize(result.get());
                } else {
                    const double start = ThreadSeconds();
                    vekBench::BareTokens tokens = vekBench::TokenizeBare(*text);
                    // Keeps the compiler from dropping a loop whose counts nobody reads.
                    benchmark::DoNotOptimize(tokens);
                    seconds += ThreadSeconds() - start;
                }
            }
            (parse ? parseSeconds : bareSeconds).push_back(seconds / passes);
        }
        parseFirst = !parseFirst;
    }
    const double parse = Median(parseSeconds);
    const double bare = Median(bareSeconds);
    state.counters["parse_ns"] = parse * 1e9;
    state.counters["bare_ns"] = bare * 1e9;
    // A ratio of speeds, hence bare time over parse time: 2 ms bare against 8 ms parsing gives
    // 0.25, the parser running at a quarter of the bare loop's speed.
    state.counters["ratio"] = bare / parse;
    // Times two because an iteration reads the text passes times with either loop.
    state.SetBytesProcessed(state.iterations() * passes * 2 * static_cast<int64_t>(text->size()));
}

// The order must match the steps array in BM_WorldBuild, which pairs the two by index.
// PrintSummary uses the same names for its column heads and, with "_ns" added, to find the
// counters.
const char* const kSteps[] = {"parse", "keys", "create", "draw", "release", "delete"};

void BM_WorldBuild(benchmark::State& state, uint64_t size, Mode mode) {
    std::string error;
    const std::string* text = gMap.Get(size, &error);
    if (text == nullptr) return state.SkipWithError(error.c_str());
    // Opened before the class is made and closed after it is deleted, as it lives to the end of
    // the function.
    const vekDriver::GuestSession session(mode);
    vekDriver::ClassObject light = gPlugin->NewClass(vekBench::kLightClassName);
    if (light.IsNull()) return state.SkipWithError("the factory made no class");
    // One untimed build first: the stand-ins keep the room their records
    // took, so the timed builds show a host's steady state over repeated
    // map loads. The first build in a fresh process is BM_Peak's.
    if (!vekBench::BuildWorld(*text, light, vekBench::kLightClassName).ok) {
        // The library hands out a class its caller must delete, so the ways out from here on go
        // through a Delete.
        light.Delete();
        return state.SkipWithError("the map does not build");
    }
    // Clears what the untimed build left, so the first timed build starts like the later ones.
    nyWorld::Reset();
    nyJournal::Clear();
    vekBench::WorldBuildTimes sum;
    std::size_t entities = 0;
    for (auto _ : state) {
        vekBench::WorldBuildResult result =
            vekBench::BuildWorld(*text, light, vekBench::kLightClassName);
        if (!result.ok) {
            state.SkipWithError(result.error.c_str());
            break;
        }
        entities = result.mapEntities;
        // Step times are summed over the iterations and averaged only after the loop, where
        // perEntity divides by the iteration count.
        sum.parse += result.times.parse;
        sum.keys += result.times.keys;
        sum.create += result.times.create;
        sum.draw += result.times.draw;
        sum.release += result.times.release;
        sum.remove += result.times.remove;
        // What the stand-ins kept of this world goes before the next.
        state.PauseTiming();
        // Done with the timer paused, so clearing is not charged to the benchmark's own time. The
        // step sums come from BuildWorld and do not include it either.
        nyWorld::Reset();
        nyJournal::Clear();
        state.ResumeTiming();
    }
    light.Delete();
    nyStandIns::Reset();
    // Still zero when no timed build succeeded, or when the map held no entity; the division below
    // needs more than that.
    if (entities == 0) return;
    // Turns summed seconds into nanoseconds per entity and build. With 10 iterations over 1,000
    // entities the factor is 1e9 / 10,000 = 100,000, so a sum of 0.5 s becomes 50,000 ns.
    const double perEntity =
        1e9 / (static_cast<double>(state.iterations()) * static_cast<double>(entities));
    // In the order of kSteps; the remove time is reported as "delete".
    const double steps[] = {sum.parse, sum.keys, sum.create, sum.draw, sum.release, sum.remove};
    for (std::size_t i = 0; i < 6; ++i)
        state.counters[std::string(kSteps[i]) + "_ns"] = steps[i] * perEntity;
    state.counters["entity_ns"] = sum.Total() * perEntity;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(entities));
}

// A child's peak, and the fixed part of it: the same child over the map of
// a lone worldspawn.
struct Peak {
    bool ok = false;
    double kibibytes = 0.0;
    double seconds = 0.0;
};

// The number after label in the launcher's line; false when it is missing.
bool FieldOf(const std::string& line, const char* label, double* value) {
    // The first match of label counts. It must include the space before the number, because
    // from_chars skips none; with "peak_kib " the text "peak_kib 2048" gives 2048. Parsing stops
    // at the first character that is not part of the number, so other fields may follow. When no
    // number can be read, *value keeps what it had.
    const std::size_t at = line.find(label);
    if (at == std::string::npos) return false;
    const char* begin = line.data() + at + std::strlen(label);
    return std::from_chars(begin, line.data() + line.size(), *value).ec == std::errc();
}

// Puts the launcher in front of the command and reads the figures from the line it prints. Two
// programs can fail here, so the launcher's own end is checked first, then the child's exit status
// in its output, then the figures. A failure is reported on state and comes back with ok false, so
// callers need only stop.
Peak RunPeak(const std::vector<std::string>& arguments, benchmark::State& state) {
    vekHostPlatform::ProgramRequest request;
    request.arguments = {gOptions.launcher};
    request.arguments.insert(request.arguments.end(), arguments.begin(), arguments.end());
    const vekHostPlatform::ChildOutcome launcher = vekHostPlatform::RunProgram(request);
    const std::string& line = launcher.output;
    using End = vekHostPlatform::ChildOutcome::End;
    Peak peak;
    // Stays at -1 unless the launcher's line holds a status, so the zero of a successful child has
    // to come from the output.
    double status = -1.0;
    if (launcher.end == End::kNotStarted) {
        state.SkipWithError(launcher.how.c_str());
    } else if (launcher.end != End::kExited || launcher.exitCode != 0 ||
               !FieldOf(line, "exit ", &status)) {
        state.SkipWithError((gOptions.launcher + " could not run " + arguments[0]).c_str());
    } else if (status != 0.0) {
        state.SkipWithError(
            (arguments[0] + " failed on " + arguments[arguments.size() > 2 ? 2 : 1]).c_str());
    } else if (FieldOf(line, "peak_kib ", &peak.kibibytes) &&
               FieldOf(line, "seconds ", &peak.seconds)) {
        peak.ok = true;
    } else {
        state.SkipWithError(("unexpected launcher output: " + line).c_str());
    }
    return peak;
}

// The driver takes the map first and the plug-in path joined to its option, where the host wants
// "run" before the map and the path as an argument of its own.
std::vector<std::string> DriverArguments(const std::string& map, Mode mode) {
    return {gOptions.driver, map, JournalOption(mode), "--plugin=" + gOptions.plugin};
}

std::vector<std::string> HostArguments(const std::string& map) {
    return {gOptions.host, "run", map, "--plugin", gOptions.plugin};
}

// The least of gOptions.peakRuns runs: a process's start and exit vary
// with the machine's load, and that only ever adds.
Peak LeastPeak(const std::vector<std::string>& arguments, benchmark::State& state) {
    // Time and memory are minimised separately and may come from different runs: 2.0 s with 900
    // KiB and 1.8 s with 950 KiB give 1.8 s and 900 KiB.
    Peak least;
    for (int run = 0; run < gOptions.peakRuns; ++run) {
        const Peak peak = RunPeak(arguments, state);
        // One failed run fails the whole measurement. RunPeak has already put the error on state.
        if (!peak.ok) return peak;
        // The first run is taken as it is, because the zeros least starts with would beat any real
        // figure. For that reason ok is set after both comparisons.
        if (!least.ok || peak.seconds < least.seconds) least.seconds = peak.seconds;
        if (!least.ok || peak.kibibytes < least.kibibytes) least.kibibytes = peak.kibibytes;
        least.ok = true;
    }
    return least;
}

// arguments builds the command line for a map and a mode, which lets one function measure the
// driver and the variants of the host. With the default of three runs an iteration starts the
// launcher six times, three for the lone worldspawn and three for the map of the given size.
void BM_Peak(benchmark::State& state, uint64_t size,
             std::vector<std::string> (*arguments)(const std::string&, Mode), Mode mode) {
    for (auto _ : state) {
        const Peak fixed = LeastPeak(arguments(MapPath(1), mode), state);
        if (!fixed.ok) return;
        const Peak whole = LeastPeak(arguments(MapPath(size), mode), state);
        if (!whole.ok) return;
        // main registers this with manual time, so the value set here is what the reporter later
        // gives as real time: the whole process, with the fixed part still in it.
        state.SetIterationTime(whole.seconds);
        // The worldspawn is already in the fixed part, so it is not counted again. ParseSizes
        // refuses sizes below 2, which keeps this above zero.
        const double entities = static_cast<double>(size - 1);
        state.counters["peak_MiB"] = whole.kibibytes / 1024.0;
        // For 1,000 entities, 9,992 KiB in all and 2,000 KiB fixed leave 7,992 KiB over 999
        // entities, or 8,192 bytes apiece.
        state.counters["bytes_per_entity"] =
            (whole.kibibytes - fixed.kibibytes) * 1024.0 / entities;
        state.counters["ns_per_entity"] = (whole.seconds - fixed.seconds) * 1e9 / entities;
    }
}

// Gives HostArguments the signature BM_Peak calls. The mode is dropped here and in the two
// functions below, so the one main registers with them has no effect.
std::vector<std::string> HostArgumentsInMode(const std::string& map, Mode) {
    return HostArguments(map);
}

std::vector<std::string> HostJsonArguments(const std::string& map, Mode) {
    std::vector<std::string> arguments = HostArguments(map);
    arguments.push_back("--json");
    return arguments;
}

// The plug-in's heap, file and clock calls left unwatched: what the watch
// costs a run is the difference.
std::vector<std::string> HostUnwatchedArguments(const std::string& map, Mode) {
    std::vector<std::string> arguments = HostArguments(map);
    arguments.push_back("--no-watch");
    return arguments;
}

// Draws are counted, not kept: the host's peak over many frames against
// the same map drawn once.
constexpr int kManyFrames = 1000;

void BM_HostFrames(benchmark::State& state, uint64_t size) {
    for (auto _ : state) {
        std::vector<std::string> once = HostArguments(MapPath(size));
        std::vector<std::string> many = once;
        // The two commands differ in the frame count alone, so a gap between their peaks comes
        // from the added frames or from variation between runs.
        once.insert(once.end(), {"--frames", "1"});
        many.insert(many.end(), {"--frames", std::to_string(kManyFrames)});
        const Peak first = LeastPeak(once, state);
        if (!first.ok) return;
        const Peak repeated = LeastPeak(many, state);
        if (!repeated.ok) return;
        // The reported time is that of the many-frame run; the single frame contributes its peak
        // only.
        state.SetIterationTime(repeated.seconds);
        state.counters["peak_MiB_once"] = first.kibibytes / 1024.0;
        state.counters["peak_MiB_many"] = repeated.kibibytes / 1024.0;
    }
}

// Builds the key that ties a benchmark to its table cells, such as "WorldBuild/1000/Full".
// Registration and lookup both call it, so a result is found only when the two pass the same
// parts.
std::string Name(const char* what, uint64_t size, const char* mode = nullptr) {
    std::string name = std::string(what) + '/' + SizeText(size);
    if (mode != nullptr) name += std::string("/") + mode;
    return name;
}

// The whole vekhost process, its report written in either form.
void PrintHostSummary(const vekBench::SummaryReporter& reporter) {
    using vekBench::Fixed;
    std::printf("\nWhole vekhost run processes, report to /dev/null, the least of the runs\n\n");
    vekBench::MarkdownTable whole({"entities", "run peak MiB", "run --json peak MiB", "ratio",
                                   "run s", "run --json s", "run --no-watch s", "watched / not"});
    for (uint64_t size : gOptions.sizes) {
        const std::string text = Name("HostPeakMemory", size);
        const std::string json = Name("HostJsonPeakMemory", size);
        const std::string unwatched = Name("HostUnwatchedPeakMemory", size);
        const double textPeak = reporter.Counter(text, "peak_MiB");
        const double jsonPeak = reporter.Counter(json, "peak_MiB");
        // Real time here is what BM_Peak set by hand, the least wall time of the child, turned
        // back into seconds.
        const double textSeconds = reporter.RealNanoseconds(text) / 1e9;
        const double unwatchedSeconds = reporter.RealNanoseconds(unwatched) / 1e9;
        // A benchmark that was filtered out or failed gives NaN. It passes through the divisions
        // and Fixed prints it as "-", so a partial run still fills its table.
        whole.AddRow({SizeText(size), Fixed(textPeak, 1), Fixed(jsonPeak, 1),
                      Fixed(jsonPeak / textPeak, 2), Fixed(textSeconds, 2),
                      Fixed(reporter.RealNanoseconds(json) / 1e9, 2), Fixed(unwatchedSeconds, 2),
                      Fixed(textSeconds / unwatchedSeconds, 2)});
    }
    whole.Print(stdout);

    // The first size on the command line, which is the smallest when the list rises. main
    // registers HostFrames for the same one, and the two choices must agree.
    const uint64_t smallest = gOptions.sizes.front();
    const std::string frames = Name("HostFrames", smallest);
    std::printf("\nvekhost run over the %s-entity map: peak MiB at --frames 1 / %d: %s / %s\n",
                SizeText(smallest).c_str(), kManyFrames,
                Fixed(reporter.Counter(frames, "peak_MiB_once"), 1).c_str(),
                Fixed(reporter.Counter(frames, "peak_MiB_many"), 1).c_str());
}

void PrintSummary(const vekBench::SummaryReporter& reporter) {
    using vekBench::Fixed;
    std::printf("Per map entity, in this process: parse, and the whole world build after one\n"
                "untimed build (a host's steady state over repeated map loads)\n\n");
    vekBench::MarkdownTable warm({"entities", "map MiB", "parse MB/s", "bare loop MB/s",
                                  "parse / bare", "parse ns", "build ns (CountersOnly)",
                                  "build ns (Full)"});
    for (uint64_t size : gOptions.sizes) {
        // count is asked first because indexing a missing size would insert a zero, and the table
        // would then show an empty map instead of "-".
        const double bytes = gMapBytes.count(size) != 0 ? gMapBytes[size] : std::nan("");
        const std::string against = Name("ParseAgainstBare", size);
        const double parseNs = reporter.Counter(against, "parse_ns");
        const double bareNs = reporter.Counter(against, "bare_ns");
        // Bytes per nanosecond times 1,000 is millions of bytes per second: 50,000,000 bytes in
        // 250,000,000 ns give 0.2, shown as 200 MB/s. The map's own size is in MiB, so the two
        // columns use different units.
        warm.AddRow(
            {SizeText(size), Fixed(bytes / (1024.0 * 1024.0), 1), Fixed(bytes / parseNs * 1e3, 1),
             Fixed(bytes / bareNs * 1e3, 1), Fixed(reporter.Counter(against, "ratio"), 2),
             Fixed(parseNs / static_cast<double>(size), 1),
             Fixed(reporter.Counter(Name("WorldBuild", size, "CountersOnly"), "entity_ns"), 1),
             Fixed(reporter.Counter(Name("WorldBuild", size, "Full"), "entity_ns"), 1)});
    }
    warm.Print(stdout);

    std::printf("\nPer map entity, one fresh process per map (read, load, build once, exit),\n"
                "less the same process over a lone worldspawn\n\n");
    std::vector<std::string> header = {"entities", "driver ns (CountersOnly)", "driver ns (Full)",
                                       "peak B (CountersOnly)", "peak B (Full)"};
    // The row loop below tests the same condition. Host cells without these heads would be cut off
    // by AddRow.
    if (!gOptions.host.empty()) {
        header.push_back("vekhost run ns");
        header.push_back("vekhost run peak B");
    }
    vekBench::MarkdownTable cold(header);
    for (uint64_t size : gOptions.sizes) {
        const std::string counters = Name("PeakMemory", size, "CountersOnly");
        const std::string full = Name("PeakMemory", size, "Full");
        std::vector<std::string> row = {SizeText(size),
                                        Fixed(reporter.Counter(counters, "ns_per_entity"), 1),
                                        Fixed(reporter.Counter(full, "ns_per_entity"), 1),
                                        Fixed(reporter.Counter(counters, "bytes_per_entity"), 0),
                                        Fixed(reporter.Counter(full, "bytes_per_entity"), 0)};
        if (!gOptions.host.empty()) {
            const std::string host = Name("HostPeakMemory", size);
            row.push_back(Fixed(reporter.Counter(host, "ns_per_entity"), 1));
            row.push_back(Fixed(reporter.Counter(host, "bytes_per_entity"), 0));
        }
        cold.AddRow(row);
    }
    cold.Print(stdout);
    if (!gOptions.host.empty()) PrintHostSummary(reporter);

    // One table for each journal mode, with the steps in the order of kSteps and their total last.
    for (Mode mode : {Mode::kCountersOnly, Mode::kFull}) {
        std::printf("\nWorld-build steps in this process, ns per map entity, journal %s\n\n",
                    ModeName(mode));
        std::vector<std::string> stepHeader = {"entities"};
        for (const char* step : kSteps) stepHeader.push_back(step);
        stepHeader.push_back("total");
        vekBench::MarkdownTable steps(stepHeader);
        for (uint64_t size : gOptions.sizes) {
            const std::string name = Name("WorldBuild", size, ModeName(mode));
            std::vector<std::string> row = {SizeText(size)};
            for (const char* step : kSteps)
                row.push_back(Fixed(reporter.Counter(name, std::string(step) + "_ns"), 1));
            row.push_back(Fixed(reporter.Counter(name, "entity_ns"), 1));
            steps.AddRow(row);
        }
        steps.Print(stdout);
    }
    std::printf("\n");
}

}  // namespace

// Exits with 2 for a bad command line and 1 when the plug-in does not load; otherwise the status
// comes from RunAndSummarize.
int main(int argc, char** argv) {
    // Runs first because it takes Google Benchmark's own flags out of argv and lowers argc. The
    // loop below would refuse them as unknown.
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        auto value = [&](const char* prefix) { return vekBench::OptionValue(argv[i], prefix); };
        // OptionValue returns null for another option but an empty text for "--maps=", so an empty
        // value still takes its branch and is caught by the usage check after the loop.
        if (const char* maps = value("--maps=")) {
            gOptions.maps = maps;
        } else if (const char* sizes = value("--sizes=")) {
            // ParseSizes appends, so a second --sizes adds to the first.
            if (!vekBench::ParseSizes(sizes, &gOptions.sizes)) {
                std::fprintf(stderr, "--sizes: expected a list of counts of 2 or more\n");
                return 2;
            }
        } else if (const char* driver = value("--driver=")) {
            gOptions.driver = driver;
        } else if (const char* runs = value("--peak-runs=")) {
            const char* end = runs + std::strlen(runs);
            auto parsed = std::from_chars(runs, end, gOptions.peakRuns);
            // Comparing with end refuses trailing text, as in "3x". At least one run is needed
            // because LeastPeak with none would return a failure without an error on state.
            if (parsed.ec != std::errc() || parsed.ptr != end || gOptions.peakRuns < 1) {
                std::fprintf(stderr, "--peak-runs: expected a count of 1 or more\n");
                return 2;
            }
        } else if (const char* launcher = value("--launcher=")) {
            gOptions.launcher = launcher;
        } else if (const char* host = value("--host=")) {
            gOptions.host = host;
        } else if (const char* plugin = value("--plugin=")) {
            gOptions.plugin = plugin;
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (gOptions.maps.empty() || gOptions.sizes.empty() || gOptions.driver.empty() ||
        gOptions.launcher.empty()) {
        std::fprintf(stderr, "usage: benchMap --maps=DIR --sizes=N,... --driver=PATH "
                             "--launcher=PATH [--host=PATH] [--plugin=PATH]\n");
        return 2;
    }
    vekBench::PluginLibrary plugin;
    std::string error;
    if (!plugin.Open(gOptions.plugin, &error)) {
        std::fprintf(stderr, "cannot load the plug-in: %s\n", error.c_str());
        return 1;
    }
    gPlugin = &plugin;

    // Benchmarks are registered size by size, the in-process ones ahead of those that start
    // children.
    for (uint64_t size : gOptions.sizes) {
        // The iteration count is fixed, so the medians are taken over kParseRounds rounds and not
        // over a number the library picks.
        benchmark::RegisterBenchmark(Name("ParseAgainstBare", size).c_str(), BM_ParseAgainstBare,
                                     size)
            ->Iterations(kParseRounds)
            ->Unit(benchmark::kMillisecond);
        // No iteration count is set here: Google Benchmark chooses it, going by wall time.
        for (Mode mode : {Mode::kCountersOnly, Mode::kFull}) {
            benchmark::RegisterBenchmark(Name("WorldBuild", size, ModeName(mode)).c_str(),
                                         BM_WorldBuild, size, mode)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
        }
        // A single iteration is enough, since LeastPeak repeats the runs itself.
        for (Mode mode : {Mode::kCountersOnly, Mode::kFull}) {
            benchmark::RegisterBenchmark(Name("PeakMemory", size, ModeName(mode)).c_str(), BM_Peak,
                                         size, DriverArguments, mode)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
        if (!gOptions.host.empty()) {
            benchmark::RegisterBenchmark(Name("HostPeakMemory", size).c_str(), BM_Peak, size,
                                         HostArgumentsInMode, Mode::kFull)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(Name("HostJsonPeakMemory", size).c_str(), BM_Peak, size,
                                         HostJsonArguments, Mode::kFull)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(Name("HostUnwatchedPeakMemory", size).c_str(), BM_Peak,
                                         size, HostUnwatchedArguments, Mode::kFull)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    if (!gOptions.host.empty()) {
        const uint64_t smallest = gOptions.sizes.front();
        benchmark::RegisterBenchmark(Name("HostFrames", smallest).c_str(), BM_HostFrames, smallest)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    vekBench::SummaryReporter reporter;
    // The summary is a callback because the reporter has no results to look up until the
    // benchmarks have run.
    return vekBench::RunAndSummarize(reporter, [&] { PrintSummary(reporter); });
}
