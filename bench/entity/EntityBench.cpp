// Per-entity cost of the light class through the plug-in binary (loaded
// with dlopen, driven through CreateObjClass's class and the entity's event
// routine), against the baseline in this binary, with the stand-ins'
// journal in either mode.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "BaselineEntity.h"
#include "MarkdownTable.h"
#include "PluginLibrary.h"
#include "SummaryReporter.h"
#include "cusOmni2.h"
#include "session/GuestSession.h"
#include "ny/nyJournal.h"
#include "ny/nyMemLeak.h"
#include "ny/nyShader.h"
#include "ny/nyStandIns.h"
#include "ny/nyWorld.h"
#include "watch/ImportWatch.h"

namespace {

using nyJournal::Mode;
using vekBench::BaselineLight;

// Entities in a round of one path, between two clear-outs of what the
// stand-ins keep per call.
constexpr int64_t kRound = 512;

enum class Colors {
    kPlain,  // the class's defaults: a projector and no omni light
    kLit,    // a diffuse color: the omni light too
};

const vekBench::PluginLibrary* gPlugin = nullptr;

// The stand-ins' session of the benchmark that runs, held outside its
// function: an object with a destructor in the frame of the timed loop
// moves the loop's code and costs the plug-in's path a few nanoseconds.
std::optional<vekDriver::GuestSession> gSession;

void StartClean(Mode mode) {
    gSession.reset();
    gSession.emplace(mode);
}

const char* ModeName(Mode mode) { return mode == Mode::kFull ? "Full" : "CountersOnly"; }
const char* ColorsName(Colors colors) { return colors == Colors::kPlain ? "Plain" : "Lit"; }

std::string Name(Colors colors, Mode mode) {
    return std::string("PerEntity/") + ColorsName(colors) + '/' + ModeName(mode);
}

// The world keeps every projector record it hands out and, in Full mode,
// the journal every entry. The leak tracker needs no clear-out: every
// block is freed within its iteration.
void ForgetRecords() {
    nyWorld::Reset();
    nyJournal::Clear();
}

// The class as a host holds it while it builds a world: made, set up,
// created, and holding a reference of the host's own, so the shader is
// made once and not per entity.
class HeldLight {
public:
    explicit HeldLight(Colors colors) : light_(gPlugin->NewClass("omni2")) {
        if (light_.IsNull()) return;
        if (colors == Colors::kLit) {
            char diffuse[] = "diffuse";
            *static_cast<uint32_t*>(light_.GetParam(diffuse)->value) = 0xFF808080u;
        }
        light_.AddRef();
    }
    ~HeldLight() {
        if (light_.IsNull()) return;
        light_.Release();
        light_.Delete();
    }
    HeldLight(const HeldLight&) = delete;
    HeldLight& operator=(const HeldLight&) = delete;

    vekDriver::ClassObject get() const { return light_; }

    // The light's fields, read at their offsets.
    BaselineLight Values() const {
        const auto* omni = static_cast<const vekOmni2Class*>(light_.Address());
        return BaselineLight{
            omni->shaderHandle, omni->style == 2 ? PROJECTION_TYPE_3 : PROJECTION_TYPE_2,
            omni->color,        omni->radius,
            omni->height,       omni->diffuse,
            omni->ambient};
    }

private:
    vekDriver::ClassObject light_;
};

struct Entity {
    Entity() {
        keys.Add("classname", "omni2");
        keys.Add("origin", "64 -32 128");
        keys.Add("axis", "X");
        record.position = {64.0f, -32.0f, 128.0f};
        record.brushModel = 7;
    }
    nyWorld::EntityKeys keys;
    vekQEntityRef record{};
};

void PluginEntity(vekDriver::ClassObject light, Entity& entity) {
    light.CreateCustomStatic(&entity.record, &entity.keys);
    entity.record.eventRoutine(&entity.record, 0, VEK_EVENT_DRAW, 0, 0);
    entity.record.eventRoutine(&entity.record, 0, VEK_EVENT_RELEASE, 0, 0);
}

// Thread CPU time: another process taking the core for a while does not
// land on whichever path happened to be running.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Both paths in one benchmark, in alternating rounds of kRound entities
// each, so that drift in the machine's speed reaches both alike and the
// ratio compares like with like. One iteration is one round of each.
void BM_PerEntity(benchmark::State& state, Colors colors, Mode mode) {
    StartClean(mode);
    HeldLight light(colors);
    if (light.get().IsNull()) {
        state.SkipWithError("the factory made no class");
        return;
    }
    const BaselineLight values = light.Values();
    Entity entity;
    double pluginSeconds = 0.0;
    double baselineSeconds = 0.0;
    bool pluginFirst = true;
    for (auto _ : state) {
        for (int path = 0; path < 2; ++path) {
            const bool plugin = (path == 0) == pluginFirst;
            const double start = ThreadSeconds();
            if (plugin) {
                for (int64_t i = 0; i < kRound; ++i) PluginEntity(light.get(), entity);
            } else {
                for (int64_t i = 0; i < kRound; ++i)
                    vekBench::BaselineEntity(&entity.record, &entity.keys, values);
            }
            (plugin ? pluginSeconds : baselineSeconds) += ThreadSeconds() - start;
            state.PauseTiming();
            ForgetRecords();
            state.ResumeTiming();
        }
        pluginFirst = !pluginFirst;
    }
    const double entities = static_cast<double>(state.iterations() * kRound);
    state.counters["plugin_ns"] = pluginSeconds / entities * 1e9;
    state.counters["baseline_ns"] = baselineSeconds / entities * 1e9;
    state.counters["ratio"] = pluginSeconds / baselineSeconds;
    state.SetItemsProcessed(state.iterations() * kRound * 2);
}

std::vector<std::string> CallNames() {
    std::vector<std::string> names;
    for (const nyJournal::Entry& entry : nyJournal::Entries()) names.push_back(entry.function);
    return names;
}

// The ratio means something only while the baseline makes the calls the
// plug-in makes; a change to either shows here before any figure.
bool BaselineMatchesPlugin(Colors colors) {
    StartClean(Mode::kFull);
    HeldLight light(colors);
    if (light.get().IsNull()) return false;
    Entity pluginEntity;
    Entity baselineEntity;
    nyJournal::Clear();
    PluginEntity(light.get(), pluginEntity);
    const std::vector<std::string> plugin = CallNames();
    nyJournal::Clear();
    vekBench::BaselineEntity(&baselineEntity.record, &baselineEntity.keys, light.Values());
    const std::vector<std::string> baseline = CallNames();
    if (plugin == baseline) return true;
    std::fprintf(stderr, "the baseline's engine calls differ from the plug-in's (%s):\n",
                 ColorsName(colors));
    for (const std::string& name : plugin) std::fprintf(stderr, "  plug-in  %s\n", name.c_str());
    for (const std::string& name : baseline) std::fprintf(stderr, "  baseline %s\n", name.c_str());
    return false;
}

void PrintSummary(const vekBench::SummaryReporter& reporter) {
    std::printf("Per entity: CreateCustomStatic, one draw event, the release event\n\n");
    vekBench::MarkdownTable table(
        {"journal", "light", "plug-in ns", "baseline ns", "ratio", "plug-in's own ns"});
    for (Mode mode : {Mode::kFull, Mode::kCountersOnly}) {
        for (Colors colors : {Colors::kPlain, Colors::kLit}) {
            const std::string name = Name(colors, mode);
            const double plugin = reporter.Counter(name, "plugin_ns");
            const double baseline = reporter.Counter(name, "baseline_ns");
            table.AddRow({ModeName(mode), ColorsName(colors), vekBench::Fixed(plugin, 1),
                          vekBench::Fixed(baseline, 1),
                          vekBench::Fixed(reporter.Counter(name, "ratio"), 3),
                          vekBench::Fixed(plugin - baseline, 1)});
        }
    }
    table.Print(stdout);
    std::printf("\nThe journal's share of one entity, Full less CountersOnly, in the baseline:\n");
    for (Colors colors : {Colors::kPlain, Colors::kLit}) {
        const double full = reporter.Counter(Name(colors, Mode::kFull), "baseline_ns");
        const double counters = reporter.Counter(Name(colors, Mode::kCountersOnly), "baseline_ns");
        std::printf("  %-5s %s ns\n", ColorsName(colors),
                    vekBench::Fixed(full - counters, 1).c_str());
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::string path = vekBench::BuiltPluginPath();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--plugin=", 0) == 0) {
            path = arg.substr(9);
        } else if (arg == "--no-watch") {
            // As vekhost's --no-watch: the plug-in's heap calls go straight
            // to the C library, which shows the watch's share of an entity.
            vekWatch::SetEnabled(false);
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    vekBench::PluginLibrary plugin;
    std::string error;
    if (!plugin.Open(path, &error)) {
        std::fprintf(stderr, "cannot load the plug-in: %s\n", error.c_str());
        return 1;
    }
    gPlugin = &plugin;
    for (Colors colors : {Colors::kPlain, Colors::kLit})
        if (!BaselineMatchesPlugin(colors)) return 1;

    for (Mode mode : {Mode::kFull, Mode::kCountersOnly}) {
        for (Colors colors : {Colors::kPlain, Colors::kLit}) {
            benchmark::RegisterBenchmark(Name(colors, mode).c_str(), BM_PerEntity, colors, mode);
        }
    }
    vekBench::SummaryReporter reporter;
    int status = vekBench::RunAndSummarize(reporter, [&] { PrintSummary(reporter); });
    gSession.reset();
    nyStandIns::Reset();
    return status;
}
