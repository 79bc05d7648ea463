// The run: read every input, load the plug-in, give it the class's
// entities, and report.
#include "vekhost/run/RunCommand.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/NumberFormat.h"
#include "common/QuotedExcerpt.h"
#include "driver/ParameterWriter.h"
#include "driver/PluginBinary.h"
#include "driver/World.h"
#include "mapfile/MapParser.h"
#include "ny/nyConsole.h"
#include "ny/nyJournal.h"
#include "ny/nyStandIns.h"
#include "ny/nyWorld.h"
#include "params/ParamFile.h"
#include "params/SetOption.h"
#include "platform/HostPlatform.h"
#include "vekhost/cli/ExitStatus.h"
#include "vekhost/cli/HostActivity.h"
#include "vekhost/cli/PluginLocation.h"
#include "vekhost/cli/ProgressLine.h"
#include "vekhost/run/AutosaveTargets.h"
#include "vekhost/run/DrawCounting.h"
#include "vekhost/run/MissingClassWarning.h"
#include "vekhost/run/RunRecord.h"
#include "vekhost/run/report/HtmlReport.h"
#include "vekhost/run/report/JsonReport.h"
#include "vekhost/run/report/SvgReport.h"
#include "vekhost/run/report/TextReport.h"
#include "writers/Utf8Text.h"

namespace vekHost {

using vekDriver::ClassObject;
using vekDriver::PluginBinary;

namespace {

// Messages quote map texts, paths and the plug-in's names: their control
// bytes are shown as \xNN, never sent to the terminal.
void PrintError(const std::string& message) {
    // Only a reader out of memory leaves its message empty.
    if (message.empty()) std::fprintf(stderr, "vekhost: out of memory while %s", CurrentActivity());
    const std::string printable = Printable(message, true);
    std::fwrite(printable.data(), 1, printable.size(), stderr);
    std::fputc('\n', stderr);
}

// Steps that cannot count their progress announce themselves on a terminal
// when their input is at least this large.
constexpr std::size_t kLargeMapBytes = 32u << 20;
constexpr std::size_t kManyEntities = 100000;

// From this size of map on, the heap is readied for the run: below it the
// run takes a fraction of a second anyway, and large pages would only
// round its memory up (by a tenth at 10,000 entities).
constexpr std::size_t kPreparedHeapMapBytes = 16u << 20;
// The run holds about this many bytes for each byte of its map at its peak.
constexpr std::size_t kRunPeakPerMapByte = 4;

// 0 when the system cannot say.
std::uintmax_t FileBytes(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

// Everything the run needs from its input files, read before the plug-in
// is loaded so that bad input runs nothing.
struct RunInputs {
    MapParseResult map;
    ParamFileResult paramFile;  // its bytes, which the file's parameter texts view
    std::vector<ParameterText> parameters;  // the file's lines, then the --set options
};

bool ReadInputs(const RunOptions& options, RunInputs* inputs) {
    std::string error;
    if (!CheckAutosaveTargets(options, &error)) {
        PrintError(error);
        return false;
    }
    {
        ProgressLine reading("reading " + Printable(options.mapPath), 0);
        const std::uintmax_t mapBytes = FileBytes(options.mapPath);
        if (mapBytes >= kLargeMapBytes) reading.Show();
        if (mapBytes >= kPreparedHeapMapBytes && mapBytes <= options.MaxInputBytes()) {
            const std::uintmax_t peak = std::min<std::uintmax_t>(mapBytes, SIZE_MAX / kRunPeakPerMapByte) *
                                        kRunPeakPerMapByte;
            vekHostPlatform::PrepareHeapForLargeRun(static_cast<std::size_t>(peak));
        }
        inputs->map = ParseMapFile(options.mapPath, options.MaxInputBytes(),
                                   static_cast<std::size_t>(options.maxEntities));
    }
    if (!inputs->map.ok) {
        PrintError(inputs->map.error);
        return false;
    }
    // Warnings leave the exit status as it is.
    for (const std::string& warning : inputs->map.warnings) PrintError(warning);
    if (!options.paramsPath.empty()) {
        inputs->paramFile = ReadParamFile(options.paramsPath, options.MaxInputBytes());
        const ParamFileResult& file = inputs->paramFile;
        if (!file.ok) {
            PrintError(file.error);
            return false;
        }
        inputs->parameters = std::move(inputs->paramFile.assignments);
    }
    bool ok = true;
    for (const std::string& option : options.setOptions) {
        const std::size_t equals = option.find('=');
        std::string name;
        std::string value;
        std::string error;
        if (!ParseSetOption(option, &name, &value, &error)) {
            PrintError("--set " + Excerpt(option) + ": " + error);
            ok = false;
            continue;
        }
        // The option's own text outlives the run, so the views point into it.
        const std::string_view text(option);
        inputs->parameters.push_back(ParameterText{text.substr(0, equals), text.substr(equals + 1), 0});
    }
    return ok;
}

// The class object with the entities, from Create to the release events.
void DriveClass(ClassObject module, World* world, int32_t frames) {
    module.Create();
    module.PrintParams();
    {
        ProgressLine creating("creating " + UnsignedText(world->Entities().size()) + " entities", 0);
        if (world->Entities().size() >= kManyEntities) creating.Show();
        world->CreateAll(module);
    }
    {
        const DrawsCountedOnly counting;
        ProgressLine drawing("drawing " + IntText(frames) + " frames", static_cast<uint64_t>(frames));
        for (int32_t frame = 0; frame < frames; ++frame) {
            world->SendEvent(vekDriver::kEventDraw);
            drawing.Advance(static_cast<uint64_t>(frame) + 1);
        }
    }
    world->SendEvent(vekDriver::kEventRelease);
}

void SaveAndBackUp(const RunOptions& options, ClassObject module, RunRecord* record) {
    if (options.save) {
        record->save.requested = true;
        if (options.savePath.empty()) {
            record->save.path = module.FileField();
            record->save.done = module.Save(nullptr) == 1;
        } else {
            record->save.path = options.savePath;
            std::vector<char> path = vekDriver::WritableText(options.savePath);
            record->save.done = module.Save(path.data()) == 1;
        }
    }
    if (options.backup) {
        record->backup.requested = true;
        record->backup.path = module.FileField();
        record->backup.done = module.Backup() == 1;
    }
}

bool WriteTextFile(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

int Publish(const RunOptions& options, const MapParseResult& map, std::string_view mapAsRead,
            RunRecord* record) {
    if (!options.svgPath.empty() && !WriteTextFile(options.svgPath, RenderSvgPlan(*record)))
        record->problems.push_back("cannot write the plan " + options.svgPath);
    if (!options.htmlPath.empty() &&
        !WriteTextFile(options.htmlPath, RenderHtmlPage(*record, map, mapAsRead)))
        record->problems.push_back("cannot write the page " + options.htmlPath);
    if (options.json) {
        WriteJsonReport(*record, stdout);
    } else {
        WriteTextReport(*record, stdout);
    }
    return record->problems.empty() ? kExitClean : kExitProblem;
}

// Builds the world, runs the class on it and records what the engine was
// asked for. False, with the reason printed, when the run cannot start.
// The world lives only as long as the run.
bool RunClass(const RunOptions& options, RunInputs* inputs, RunRecord* record) {
    SetActivity("building the world");
    World world;
    std::string error;
    {
        ProgressLine building("building the world", 0);
        if (inputs->map.entities.size() >= kManyEntities) building.Show();
        if (!world.Build(inputs->map, options.className, options.mapPath, &error)) {
            building.Clear();
            PrintError(error);
            return false;
        }
    }
    // Warnings leave the exit status as it is.
    for (const std::string& warning : world.Warnings()) PrintError(warning);
    // Still run and reported: the plug-in's Create and the parameters are
    // exercised all the same.
    if (world.Entities().empty())
        PrintError(MissingClassWarning(inputs->map.entities, options.className, options.verbose));

    SetActivity("running the plug-in");
    // The report reads the world's request lists, never the journal's
    // entries, which would cost about 600 bytes an entity.
    nyStandIns::Reset(nyJournal::Mode::kRequests);
    nyConsole::Capture(true);
    PluginBinary library;
    if (!library.Open(record->pluginPath, options.abi, &error)) {
        PrintError(error);
        return false;
    }
    ClassObject module = library.CreateClass();
    if (module.IsNull()) {
        PrintError(record->pluginPath + ": CreateObjClass returned no class object");
        return false;
    }
    if (!module.IsCustomClass()) {
        PrintError(record->pluginPath + ": the class object does not answer Identify(\"custom\")");
        module.Delete();
        return false;
    }

    std::vector<char> name = vekDriver::WritableText(options.className);
    std::vector<char> file = vekDriver::WritableText(record->autosavePath);
    std::vector<char> moduleText = vekDriver::WritableText(options.hasModule ? options.moduleText : "");
    module.Setup(name.data(), file.data(), moduleText.data(), nullptr);
    if (inputs->paramFile.hasModule && !options.hasModule) {
        std::vector<char> fileModule = vekDriver::WritableText(inputs->paramFile.module);
        module.SetModule(fileModule.data());
    }
    const std::vector<std::string> failures = WriteParameters(module, inputs->parameters, options.paramsPath);
    if (!failures.empty()) {
        for (const std::string& failure : failures) PrintError(failure);
        module.Delete();
        return false;
    }
    record->moduleText = module.ModuleField();

    DriveClass(module, &world, options.frames);
    SaveAndBackUp(options, module, record);
    module.Delete();  // the deleting destructor, into the plug-in's tracked delete
    SetActivity("collecting the engine's record");
    CollectEngineRecord(world, inputs->map.entities, record);
    // The plug-in's static objects may still print as the library unloads;
    // that text belongs to the report too, not glued in front of it.
    library.Close();
    record->console = nyConsole::Captured();
    nyConsole::Capture(false);
    return true;
}

}  // namespace

int RunCommand(const RunOptions& options) {
    SetActivity("reading the inputs");
    RunInputs inputs;
    if (!ReadInputs(options, &inputs)) return kExitNotRun;

    // The plug-in may write into its entities' values, which lie in the
    // map's bytes; the page shows them as the map has them.
    std::string mapAsRead;
    if (!options.htmlPath.empty()) mapAsRead.assign(inputs.map.bytes.data(), inputs.map.bytes.size());

    RunRecord record;
    record.mapPath = options.mapPath;
    record.pluginPath = LocatePlugin(options.pluginPath);
    record.className = options.className;
    record.autosavePath = options.hasAutosave ? options.autosavePath : options.className + ".txt";
    record.frames = options.frames;
    if (!RunClass(options, &inputs, &record)) return kExitNotRun;
    CollectMapGeometry(inputs.map, !options.svgPath.empty() || !options.htmlPath.empty(), &record);
    // The record holds all the report reads; the map and the world
    // stand-in's requests would only stand beside the report's tables. The
    // map is moved out, not assigned over: a string assigned an empty one
    // keeps its buffer. The leak tracker keeps its records, the only hold on
    // blocks a plug-in leaked. The page shows every entity's keys: for it
    // the map stays.
    if (options.htmlPath.empty()) { const MapParseResult released = std::move(inputs.map); }
    nyWorld::Reset();

    SetActivity("writing the report");
    return Publish(options, inputs.map, mapAsRead, &record);
}

}  // namespace vekHost
