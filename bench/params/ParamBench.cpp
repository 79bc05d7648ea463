// The parameter table: lookups by name, sorting, value texts per type code,
// the console listing and the autosave file, on the light class (linked
// from cusOmni2Static) and on a module of a hundred records.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "HundredParamModule.h"
#include "SummaryReporter.h"
#include "MarkdownTable.h"
#include "common/AsciiNames.h"
#include "cusOmni2.h"
#include "session/GuestSession.h"
#include "ny/nyConsole.h"
#include "ny/nyJournal.h"
#include "ny/nyMemLeak.h"
#include "ny/nyShader.h"
#include "ny/nyWorld.h"

namespace {

using nyJournal::Mode;

// Listings between two clear-outs of the journal, outside the timed region.
constexpr int64_t kListingsPerClear = 256;

// main sets this before the benchmarks run and removes the folder after them; BM_Save writes into
// it.
std::string gSaveFolder;

const char* ModeName(Mode mode) { return mode == Mode::kFull ? "Full" : "CountersOnly"; }

// The light class as the host leaves it after loading: set up and created,
// so its table is sorted.
class LightClass {
public:
    // Setup comes before Create, and both are skipped when the factory returns null, which
    // module() then passes on for the callers to test.
    LightClass() : light_(CreateObjClass()) {
        if (light_ == nullptr) return;
        char name[] = "omni2";
        char file[] = "";
        char module[] = "lamp1";
        light_->Setup(name, file, module, nullptr);
        light_->Create();
    }
    ~LightClass() { delete light_; }
    LightClass(const LightClass&) = delete;
    LightClass& operator=(const LightClass&) = delete;

    vekModuleClass* module() const { return light_; }

private:
    vekOmni2Class* light_;
};

enum class Table { kLight, kHundred };
enum class Lookup { kFirst, kLast, kMissing };

const char* TableName(Table table) { return table == Table::kLight ? "Light" : "Module100"; }
const char* LookupName(Lookup lookup) {
    return lookup == Lookup::kFirst ? "First" : lookup == Lookup::kLast ? "Last" : "Missing";
}

// Runs body with the table's module, created (sorted) as a host has it.
template <typename Body>
void WithTable(benchmark::State& state, Table table, Body body) {
    // The module lives in the branch's scope and is destroyed once body returns, so body must not
    // keep the pointer. A null module skips the benchmark without calling body.
    if (table == Table::kLight) {
        LightClass light;
        if (light.module() == nullptr) return state.SkipWithError("no light class");
        body(light.module());
    } else {
        vekBench::HundredParamModule hundred;
        if (hundred.module() == nullptr) return state.SkipWithError("no module");
        hundred.module()->Create();
        body(hundred.module());
    }
}

// Times GetParam alone: the name is picked and put in upper case before the loop. The session is
// declared first, so it outlives the module WithTable makes.
void BM_GetParam(benchmark::State& state, Table table, Lookup lookup) {
    const vekDriver::GuestSession session(Mode::kCountersOnly);
    WithTable(state, table, [&](vekModuleClass* module) {
        std::string name = "no_such_parameter";
        // The table is sorted by now, so these are the first and last names in sorted order, not
        // in order of registration. The text is copied into name, so the upper-casing leaves the
        // record alone.
        if (lookup == Lookup::kFirst) name = module->params[0]->name;
        if (lookup == Lookup::kLast) name = module->params[module->paramCount - 1]->name;
        // Upper case, as hosts pass what a user typed.
        name = vekHost::UpperAscii(name);
        for (auto _ : state) {
            vekParam* found = module->GetParam(&name[0]);
            benchmark::DoNotOptimize(found);
        }
        // One more lookup after the timed loop: null has to come back for kMissing, and a record
        // for the other two.
        if ((module->GetParam(&name[0]) == nullptr) != (lookup == Lookup::kMissing))
            state.SkipWithError("the lookup found the wrong thing");
    });
}

// Each iteration puts the records back in their registration order, a copy
// of paramCount pointers, and sorts.
void BM_SortParams(benchmark::State& state, Table table) {
    const vekDriver::GuestSession session(Mode::kCountersOnly);
    if (table == Table::kLight) {
        LightClass light;
        vekModuleClass* module = light.module();
        if (module == nullptr) return state.SkipWithError("no light class");
        // The light class registers in the host's order and sorts in Create;
        // reversed, its table is as unsorted as it gets.
        std::vector<vekParam*> unsorted(module->params, module->params + module->paramCount);
        // The temporary is filled from unsorted before the swap, so the old order is read whole
        // before it is replaced.
        std::vector<vekParam*>(unsorted.rbegin(), unsorted.rend()).swap(unsorted);
        for (auto _ : state) {
            // Without this copy, iterations from the second on would sort a table already in
            // order. It writes the same pointers back, so no record is lost or doubled.
            std::memcpy(module->params, unsorted.data(), unsorted.size() * sizeof(vekParam*));
            module->SortParams();
        }
        return;
    }
    vekBench::HundredParamModule hundred;
    vekModuleClass* module = hundred.module();
    if (module == nullptr) return state.SkipWithError("no module");
    // Create is not called here, unlike in WithTable, so the order is copied before Create could
    // sort it.
    std::vector<vekParam*> unsorted(module->params, module->params + module->paramCount);
    for (auto _ : state) {
        std::memcpy(module->params, unsorted.data(), unsorted.size() * sizeof(vekParam*));
        module->SortParams();
    }
}

// Indexed by type code. main joins code and name into labels such as FormatValue/1-string, so the
// order here must follow the PARAM_ codes.
const char* const kTypeNames[] = {"",       "string", "int",    "float",  "color",
                                  "float2", "float3", "float4", "float5", "int2",
                                  "int3",   "int4",   "int5",   "notext", "custom"};

// Times the text of one record of one type code, with no module or session around it.
void BM_FormatValue(benchmark::State& state, int32_t type) {
    vekBench::ParamValue value{};
    std::memcpy(value.text, "textures/lights/round_soft", 27);
    // The mix of signs, a zero and the largest int32 gives texts of different lengths.
    // RenderCustomValue reads only the first and makes "custom -12345" of it.
    const int32_t ints[5] = {-12345, 678, 2147483647, 0, -1};
    const float floats[5] = {300.0f, -0.125f, 1234.5678f, 1e-3f, 65536.0f};
    std::memcpy(value.ints, ints, sizeof ints);
    std::memcpy(value.floats, floats, sizeof floats);
    value.color = 0xFF8040C0u;
    // The address has to fit the type code, since the record gets an untyped pointer. The range
    // test relies on PARAM_FLOAT2 to PARAM_FLOAT5 being consecutive; the codes left over, custom
    // included, get ints.
    void* address = type == PARAM_STRING  ? static_cast<void*>(value.text)
                    : type == PARAM_COLOR ? static_cast<void*>(&value.color)
                    : (type == PARAM_FLOAT || (type >= PARAM_FLOAT2 && type <= PARAM_FLOAT5))
                        ? static_cast<void*>(value.floats)
                        : static_cast<void*>(value.ints);
    const intptr_t extra =
        type == PARAM_CUSTOM ? reinterpret_cast<intptr_t>(&vekBench::RenderCustomValue) : -1;
    vekParam param("value", type, address, extra);
    char text[VEK_VALUE_TEXT_SIZE];
    for (auto _ : state) {
        param.FormatValue(text);
        // These two calls make the compiler treat the buffer as read, so the writes into it are
        // kept.
        benchmark::DoNotOptimize(text);
        benchmark::ClobberMemory();
    }
}

// Times a listing together with the clearing of its captured console text, under the given journal
// mode.
void BM_PrintParams(benchmark::State& state, Table table, Mode mode) {
    const vekDriver::GuestSession session(mode);
    WithTable(state, table, [&](vekModuleClass* module) {
        int64_t listings = 0;
        for (auto _ : state) {
            module->PrintParams();
            nyConsole::ClearCaptured();
            // Pausing the timer has a cost of its own, so the journal is cleared after every 256th
            // listing, not after each. Up to 255 listings can follow the last clear-out when the
            // loop ends.
            if (++listings == kListingsPerClear) {
                state.PauseTiming();
                nyJournal::Clear();
                state.ResumeTiming();
                listings = 0;
            }
        }
    });
    // WithTable has destroyed the module by now, so this also drops text captured outside the
    // loop.
    nyConsole::ClearCaptured();
}

// Each iteration saves to the same path, so the file is written anew over and over. It is unlinked
// at the end because main's rmdir removes only an empty folder.
void BM_Save(benchmark::State& state) {
    const vekDriver::GuestSession session(Mode::kCountersOnly);
    LightClass light;
    if (light.module() == nullptr) return state.SkipWithError("no light class");
    std::string path = gSaveFolder + "/omni2.txt";
    for (auto _ : state) {
        if (light.module()->Save(&path[0]) != 1) return state.SkipWithError("Save failed");
    }
    ::unlink(path.c_str());
}

std::vector<std::string> gRows;  // benchmark names in the order registered

// Puts the same name in gRows and in the library, as PrintSummary looks the results up by it. The
// lambda holds its own copy of body, since the benchmark runs after Register has returned.
void Register(const std::string& name, std::function<void(benchmark::State&)> body) {
    gRows.push_back(name);
    benchmark::RegisterBenchmark(name.c_str(), [body](benchmark::State& state) { body(state); });
}

void PrintSummary(const vekBench::SummaryReporter& reporter) {
    std::printf("The parameter table\n\n");
    vekBench::MarkdownTable table({"operation", "CPU ns per call", "real ns per call"});
    for (const std::string& name : gRows) {
        table.AddRow({name, vekBench::Fixed(reporter.CpuNanoseconds(name), 1),
                      vekBench::Fixed(reporter.RealNanoseconds(name), 1)});
    }
    table.Print(stdout);
    std::printf("\n");
}

}  // namespace

// Registering only stores the benchmarks; they run inside RunAndSummarize, so the temporary folder
// has to exist before that call.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize takes the options it knows out of argv, so whatever is left is unknown.
    if (argc > 1) {
        std::fprintf(stderr, "unknown option %s\n", argv[1]);
        return 2;
    }
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the six X characters in place, so it needs
    // a writable buffer, and pattern holds the real path afterwards.
    std::string pattern =
        std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/vekbench-XXXXXX";
    if (::mkdtemp(&pattern[0]) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    gSaveFolder = pattern;

    for (Table table : {Table::kLight, Table::kHundred}) {
        for (Lookup lookup : {Lookup::kFirst, Lookup::kLast, Lookup::kMissing}) {
            // The first name is GetParam/Light/First. The lambda captures by value because table
            // and lookup are gone when the benchmark runs.
            Register(std::string("GetParam/") + TableName(table) + '/' + LookupName(lookup),
                     [=](benchmark::State& state) { BM_GetParam(state, table, lookup); });
        }
    }
    for (Table table : {Table::kLight, Table::kHundred}) {
        Register(std::string("SortParams/") + TableName(table),
                 [=](benchmark::State& state) { BM_SortParams(state, table); });
    }
    // The upper bound is inclusive, so kTypeNames needs an entry for PARAM_CUSTOM too.
    for (int32_t type = PARAM_STRING; type <= PARAM_CUSTOM; ++type) {
        Register(std::string("FormatValue/") + std::to_string(type) + '-' + kTypeNames[type],
                 [=](benchmark::State& state) { BM_FormatValue(state, type); });
    }
    for (Mode mode : {Mode::kFull, Mode::kCountersOnly}) {
        for (Table table : {Table::kLight, Table::kHundred}) {
            Register(std::string("PrintParams/") + TableName(table) + '/' + ModeName(mode),
                     [=](benchmark::State& state) { BM_PrintParams(state, table, mode); });
        }
    }
    Register("Save/Light", BM_Save);

    vekBench::SummaryReporter reporter;
    // The status is kept so that the folder can be removed before main returns it.
    int status = vekBench::RunAndSummarize(reporter, [&] { PrintSummary(reporter); });
    ::rmdir(gSaveFolder.c_str());
    return status;
}
