// The run: read every input, load the plug-in, give it the class's
// entities, and report.
#include "vekhost/run/RunCommand.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>
#include <system_error>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/NumberFormat.h"
#include "common/OutputFile.h"
#include "common/QuotedExcerpt.h"
#include "driver/BaseMembers.h"
#include "driver/CallGuard.h"
#include "driver/ParameterWriter.h"
#include "driver/PluginBinary.h"
#include "driver/PluginWorld.h"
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
#include "vekhost/cli/PluginEnd.h"
#include "vekhost/cli/PluginLocation.h"
#include "vekhost/cli/ProgressLine.h"
#include "vekhost/run/RunFiles.h"
#include "vekhost/run/DrawCounting.h"
#include "vekhost/run/MissingClassWarning.h"
#include "vekhost/run/RunRecord.h"
#include "vekhost/run/report/HtmlReport.h"
#include "vekhost/run/report/JsonReport.h"
#include "vekhost/run/report/RefusedMapJson.h"
#include "vekhost/run/report/SvgReport.h"
#include "vekhost/run/report/TextReport.h"
#include "watch/WatchFindings.h"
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
    ParamFileResult paramFile;              // its bytes, which the file's parameter texts view
    std::vector<ParameterText> parameters;  // the file's lines, then the --set options
};

bool ReadInputs(const RunOptions& options, const std::string& pluginPath, RunInputs* inputs) {
    std::string error;
    if (!CheckRunFiles(options, pluginPath, &error)) {
        PrintError(error);
        return false;
    }
    {
        ProgressLine reading("reading " + Printable(options.mapPath), 0);
        const std::uintmax_t mapBytes = FileBytes(options.mapPath);
        if (mapBytes >= kLargeMapBytes) reading.Show();
        if (mapBytes >= kPreparedHeapMapBytes && mapBytes <= options.MaxInputBytes()) {
            const std::uintmax_t peak =
                std::min<std::uintmax_t>(mapBytes, SIZE_MAX / kRunPeakPerMapByte) *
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
        for (const std::string& warning : file.warnings) PrintError(warning);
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
        inputs->parameters.push_back(
            ParameterText{text.substr(0, equals), text.substr(equals + 1), 0});
    }
    return ok;
}

// The class object with the entities, from Create to the release events.
// After a call that threw, the run goes straight to the release events:
// the class is left as the engine would leave it, and the report shows
// what came before.
void DriveClass(ClassObject module, PluginWorld* world, int32_t frames) {
    module.Create();
    if (!vekDriver::Faulted()) module.PrintParams();
    if (!vekDriver::Faulted()) {
        ProgressLine creating("creating " + UnsignedText(world->Entities().size()) + " entities",
                              0);
        if (world->Entities().size() >= kManyEntities) creating.Show();
        world->CreateAll(module);
    }
    if (!vekDriver::Faulted()) {
        const DrawsCountedOnly counting;
        ProgressLine drawing("drawing " + IntText(frames) + " frames",
                             static_cast<uint64_t>(frames));
        for (int32_t frame = 0; frame < frames && !vekDriver::Faulted(); ++frame) {
            world->SendEvent(vekDriver::kEventDraw);
            drawing.Advance(static_cast<uint64_t>(frame) + 1);
        }
    }
    world->SendEvent(vekDriver::kEventRelease);
}

// CreateCustomStatic's failures, summed up on stderr like the world's
// warnings: the report lists each entity's answer. When the class's table
// still holds the SDK's own CreateCustomStatic, which fails every entity,
// the author's member of that name overrides nothing: a fault of the
// plug-in, not of the map, and a problem of the run.
void WarnOfFailedCreates(const PluginWorld& world, const PluginBinary& library, ClassObject module,
                         RunRecord* record) {
    std::size_t failed = 0;
    const WorldEntity* first = nullptr;
    for (const WorldEntity& entity : world.Entities()) {
        if (!entity.created || entity.createResult == 0) continue;
        if (first == nullptr) first = &entity;
        ++failed;
    }
    if (failed == 0) return;
    std::string warning = "vekhost: warning: CreateCustomStatic failed for " +
                          UnsignedText(failed) + " of " + UnsignedText(world.Entities().size()) +
                          " entities (entity " + UnsignedText(first->mapIndex) + " first, with " +
                          Hex32Text(static_cast<uint32_t>(first->createResult)) + ")";
    SetActivity("reading the class's table");
    if (vekDriver::HoldsBaseCreateCustomStatic(library, module)) {
        const std::string note = vekDriver::BaseCreateCustomStaticNote(module);
        warning += "; " + note;
        record->problems.push_back("CreateCustomStatic failed for " + UnsignedText(failed) +
                                   " of " + UnsignedText(world.Entities().size()) +
                                   " entities: " + note);
    }
    PrintError(warning);
    SetActivity("running the plug-in");
}

void SaveAndBackUp(const RunOptions& options, ClassObject module, RunRecord* record) {
    if (options.save) {
        record->save.requested = true;
        record->save.path = options.savePath.empty() ? module.FileField() : options.savePath;
        std::error_code error;
        const bool existed =
            std::filesystem::exists(std::filesystem::symlink_status(record->save.path, error));
        if (options.savePath.empty()) {
            record->save.done = module.Save(nullptr) == 1;
        } else {
            std::vector<char> path = vekDriver::WritableText(options.savePath);
            record->save.done = module.Save(path.data()) == 1;
        }
        // The SDK hands its reason back in the system's error value.
        if (!record->save.done) record->save.reason = vekHostPlatform::LastSystemErrorText();
        // Made under whatever umask the plug-in set.
        if (record->save.done && !existed) GiveHostFileMode(record->save.path);
    }
    if (options.backup) {
        record->backup.requested = true;
        record->backup.path = module.FileField();
        record->backup.done = module.Backup() == 1;
        if (!record->backup.done) record->backup.reason = vekHostPlatform::LastSystemErrorText();
    }
}

// The report's stream as it was opened, before any plug-in ran.
struct ReportStream {
    std::FILE* stream = nullptr;
    long owner = 0;  // the process that opened it
    vekHostPlatform::FileIdentity file;
};

// False, with the reason printed unless the process is not the run's own,
// when the report must not be written: a process the plug-in forked came
// this far, or the stream's descriptor names another file than it did.
bool ReportStillOurs(const ReportStream& report) {
    if (vekHostPlatform::CurrentProcessId() != report.owner) return false;
    if (vekHostPlatform::IdentityOf(report.stream) == report.file) return true;
    PrintError(
        "vekhost: the report's descriptor no longer names the file it was opened on (the plug-in "
        "replaced it); no report is written");
    return false;
}

// Writes the plan, the page and the report; false, with the reason
// printed, when the report could not be written whole.
bool Publish(const RunOptions& options, const MapParseResult& map, std::string_view mapAsRead,
             RunRecord* record, const ReportStream& reportStream) {
    std::FILE* report = reportStream.stream;
    // A second process the plug-in forked writes nothing, not even the plan.
    if (vekHostPlatform::CurrentProcessId() != reportStream.owner) return false;
    {
        const vekDriver::TimedStep step("drawing the plan and the page");
        if (!options.svgPath.empty() && !WriteOutputFileBy(options.svgPath, [&](std::FILE* file) {
                return WriteSvgPlan(*record, file);
            }))
            record->problems.push_back("cannot write the plan " + options.svgPath);
        // The page streamed to its file: it may be larger than the record.
        if (!options.htmlPath.empty() && !WriteOutputFileBy(options.htmlPath, [&](std::FILE* file) {
                return WriteHtmlPage(*record, map, mapAsRead, file);
            }))
            record->problems.push_back("cannot write the page " + options.htmlPath);
    }
    if (!ReportStillOurs(reportStream)) return false;
    errno = 0;
    bool written =
        options.json ? WriteJsonReport(*record, report) : WriteTextReport(*record, report);
    written = std::fflush(report) == 0 && std::ferror(report) == 0 && written;
    const int reason = errno;
    written = std::fclose(report) == 0 && written;
    if (!written)
        PrintError(std::string("vekhost: cannot write the report: ") +
                   (reason != 0 ? std::strerror(reason) : "the stream failed"));
    return written;
}

// What the guarded part of the run works on.
struct PluginRun {
    const RunOptions* options;
    RunInputs* inputs;
    RunRecord* record;
    PluginWorld* world;
    PluginBinary* library;
    bool ok = true;
};

bool DrivePlugin(PluginRun& run);

void CallPlugin(void* argument) {
    PluginRun& run = *static_cast<PluginRun*>(argument);
    run.ok = DrivePlugin(run);
}

// "1234 (worker), 1240": the threads of now that were not there before.
std::string NewThreads(const std::vector<vekHostPlatform::ThreadInfo>& before) {
    std::string names;
    std::size_t count = 0;
    for (const vekHostPlatform::ThreadInfo& thread : vekHostPlatform::ProcessThreads()) {
        const bool old = std::any_of(
            before.begin(), before.end(),
            [&](const vekHostPlatform::ThreadInfo& seen) { return seen.id == thread.id; });
        if (old) continue;
        // The first few named; the rest counted.
        if (++count > 8) continue;
        names += (names.empty() ? "" : ", ") + UnsignedText(thread.id) +
                 (thread.name.empty() ? "" : " (" + Printable(thread.name) + ")");
    }
    if (count > 8) names += " and " + UnsignedText(count - 8) + " more";
    return names;
}

// Where the process cannot go on after the plug-in's end: the line alone.
void SayPluginEnded(const vekHostPlatform::GuestEnd& end) {
    PrintError("vekhost: " + PluginEndText(end, vekDriver::CurrentCall()));
    std::fflush(stderr);
}

// Builds the world, runs the class on it and records what the engine was
// asked for. False, with the reason printed, when the run cannot start.
// The world lives only as long as the run.
bool RunClass(const RunOptions& options, RunInputs* inputs, RunRecord* record) {
    SetActivity("building the world");
    PluginWorld world;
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
    // entries, which would cost the run more than its own record
    // (docs/benchmarks.md).
    nyStandIns::Reset(nyJournal::Mode::kRequests);
    nyConsole::Capture(true);
    vekWatch::Reset();
    PluginBinary library;
    PluginRun run{&options, inputs, record, &world, &library};
    const vekHostPlatform::GuestEnd end =
        vekHostPlatform::RunGuest(CallPlugin, &run, SayPluginEnded, kExitPluginEnded);
    if (end.kind == vekHostPlatform::GuestEnd::Kind::kReturned) return run.ok;
    // The plug-in's frames are gone: none of its code runs again, not even
    // its static objects' destructors, and what the engine was asked for
    // until then is the report.
    record->pluginEnded = PluginEndText(end, vekDriver::CurrentCall());
    vekDriver::AbandonCall();
    library.Abandon();
    record->problems.insert(record->problems.begin(), record->pluginEnded);
    CollectEngineRecord(world, inputs->map.entities, record);
    record->console = nyConsole::Captured();
    nyConsole::Capture(false);
    return true;
}

// The plug-in's part of the run, from loading it to unloading it, run by
// RunGuest. run.ok false when the run cannot start, with the reason printed.
bool DrivePlugin(PluginRun& run) {
    const RunOptions& options = *run.options;
    RunInputs* inputs = run.inputs;
    RunRecord* record = run.record;
    PluginWorld& world = *run.world;
    PluginBinary& library = *run.library;
    std::string error;
    // What the plug-in writes unseen by its calls. Its own folders (the
    // autosave's and --save's) are its to answer for; the inputs' and the
    // other outputs' folders may be written by other programs meanwhile (a
    // map in /tmp beside a compiler's temporaries), so a change there is
    // told, not held against the run.
    const vekWatch::FolderSnapshot moduleFolders =
        vekWatch::FoldersHolding({record->autosavePath, options.savePath});
    const vekWatch::FolderSnapshot sharedFolders =
        vekWatch::FoldersHolding({options.mapPath, options.paramsPath, record->pluginPath,
                                  options.svgPath, options.htmlPath});
    // The plug-in's threads are those that come after: its library cannot
    // be unloaded under one still running.
    const std::vector<vekHostPlatform::ThreadInfo> threadsBefore =
        vekHostPlatform::ProcessThreads();
    if (!library.Open(record->pluginPath, options.abi, &error)) {
        // The loader's reason names the path again.
        PrintError(PathExcerptEach(error, record->pluginPath));
        return false;
    }
    // Asked for and not had: the report's silence on the plug-in's own heap
    // and files is then no clean bill.
    const std::string unwatched = vekWatch::UnwatchedReason();
    if (vekWatch::Enabled() && !unwatched.empty())
        PrintError("warning: the plug-in's own heap, file and clock calls are not watched: " +
                   unwatched);
    vekDriver::ClearFaults();
    ClassObject module = library.CreateClass();
    if (module.IsNull() && vekDriver::Faulted()) {
        // Reported: the factory's exception is the plug-in's fault.
        record->problems.push_back(vekDriver::FaultText());
        CollectEngineRecord(world, inputs->map.entities, record);
        library.Close();
        record->console = nyConsole::Captured();
        nyConsole::Capture(false);
        return true;
    }
    if (module.IsNull()) {
        PrintError(PathExcerpt(record->pluginPath) + ": CreateObjClass returned no class object");
        return false;
    }
    if (!module.IsCustomClass()) {
        PrintError(PathExcerpt(record->pluginPath) +
                   ": the class object does not answer Identify(\"custom\")");
        module.Delete();
        return false;
    }

    std::vector<char> name = vekDriver::WritableText(options.className);
    std::vector<char> file = vekDriver::WritableText(record->autosavePath);
    std::vector<char> moduleText =
        vekDriver::WritableText(options.hasModule ? options.moduleText : "");
    module.Setup(name.data(), file.data(), moduleText.data(), nullptr);
    if (inputs->paramFile.hasModule && !options.hasModule) {
        std::vector<char> fileModule = vekDriver::WritableText(inputs->paramFile.module);
        module.SetModule(fileModule.data());
    }
    std::vector<std::string> overruns;
    const std::vector<std::string> failures =
        WriteParameters(module, inputs->parameters, options.paramsPath, &overruns);
    if (!failures.empty()) {
        for (const std::string& failure : failures) PrintError(failure);
        module.Delete();
        return false;
    }
    record->moduleText = module.ModuleField();

    DriveClass(module, &world, options.frames);
    if (!vekDriver::Faulted()) WarnOfFailedCreates(world, library, module, record);
    if (!vekDriver::Faulted()) SaveAndBackUp(options, module, record);
    // Every reference the run's entities took is given back by now.
    const int references = vekDriver::Faulted() ? 0 : module.GetRefCount();
    module.Delete();  // the deleting destructor, into the plug-in's tracked delete
    SetActivity("collecting the engine's record");
    // What threw and what the parameters overran come first: the rest may
    // follow from them.
    if (vekDriver::Faulted()) record->problems.push_back(vekDriver::FaultText());
    record->problems.insert(record->problems.end(), overruns.begin(), overruns.end());
    if (references != 0)
        record->problems.push_back(
            "the class's reference count is " + IntText(references) +
            " after the run, where it must be back at 0: an AddRef without its Release");
    CollectEngineRecord(world, inputs->map.entities, record);
    // The plug-in's own heap and files, named while its symbols are loaded.
    vekWatch::AppendFindings({record->autosavePath, options.savePath}, &record->problems);
    const std::vector<std::string> ownOutputs = {record->autosavePath, options.savePath,
                                                 options.svgPath, options.htmlPath};
    const std::size_t firstUnseen = record->problems.size();
    vekWatch::AppendUnseenWrites(moduleFolders, ownOutputs, &record->problems);
    std::vector<std::string> sharedChanges;
    vekWatch::AppendUnseenWrites(sharedFolders, ownOutputs, &sharedChanges);
    // A busy folder (/tmp beside a compiler) changes by the dozen: the first
    // few told, the rest counted.
    constexpr std::size_t kSharedChangesTold = 3;
    std::size_t told = 0;
    for (const std::string& change : sharedChanges) {
        bool counted = false;
        for (std::size_t i = firstUnseen; i < record->problems.size(); ++i)
            counted = counted || record->problems[i] == change;
        if (counted) continue;
        if (++told <= kSharedChangesTold)
            PrintError("warning: " + change + ", unless another program wrote it meanwhile");
    }
    if (told > kSharedChangesTold)
        PrintError(
            "warning: and " + UnsignedText(told - kSharedChangesTold) +
            " more changes in the folders of the run's inputs and outputs while the plug-in ran");
    // The plug-in's static objects may still print as the library unloads;
    // that text belongs to the report too, not glued in front of it.
    const std::string running = NewThreads(threadsBefore);
    if (running.empty()) {
        library.Close();
    } else {
        record->problems.push_back(
            "the plug-in's threads " + running +
            " still run after the class was deleted; its library is left loaded");
        library.Abandon();
    }
    record->console = nyConsole::Captured();
    nyConsole::Capture(false);
    return true;
}

}  // namespace

namespace {

// An output path as the host's own folder names it now, so that a plug-in
// moving to another folder does not move it. False when the path as it is
// then no longer fits the class object's field (of VEK_FILE_SIZE bytes).
bool Anchor(std::string* path, const char* what, bool fieldBound, std::string* error) {
    if (path->empty()) return true;
    std::error_code failed;
    const std::filesystem::path absolute = std::filesystem::absolute(*path, failed);
    if (failed) {
        *error = std::string(what) + " " + *path +
                 ": cannot tell the folder it names: " + failed.message();
        return false;
    }
    const std::string anchored = absolute.string();
    if (fieldBound && anchored.size() >= VEK_FILE_SIZE) {
        *error = std::string(what) + " " + *path + ": as an absolute path, " + anchored +
                 ", it is " + UnsignedText(anchored.size()) +
                 " characters long; the class object holds at most " +
                 UnsignedText(VEK_FILE_SIZE - 1);
        return false;
    }
    *path = anchored;
    return true;
}

bool AnchorOutputs(RunOptions* options, std::string* autosavePath, std::string* error) {
    return Anchor(autosavePath, "--autosave", true, error) &&
           Anchor(&options->savePath, "--save", true, error) &&
           Anchor(&options->svgPath, "--svg", false, error) &&
           Anchor(&options->htmlPath, "--html", false, error);
}

}  // namespace

int RunCommand(const RunOptions& given) {
    vekWatch::SetEnabled(!given.noWatch);
    std::string error;
    // First: the watcher outside this process takes its number.
    if (given.timeoutMs > 0 &&
        !vekDriver::StartCallWatcher(given.timeoutMs, kExitNotRun, kExitPluginEnded, &error)) {
        PrintError("vekhost: cannot keep --timeout-ms: " + error);
        return kExitNotRun;
    }
    // The report's own stream, taken before the plug-in is loaded: what the
    // plug-in prints goes to stderr, and its closing standard output
    // cannot take the report with it.
    std::FILE* report = vekHostPlatform::KeepStandardOutputAside(&error);
    if (report == nullptr) {
        PrintError("vekhost: " + error);
        return kExitNotRun;
    }
    const ReportStream reportStream{report, vekHostPlatform::CurrentProcessId(),
                                    vekHostPlatform::IdentityOf(report)};
    vekHostPlatform::AdoptOrphans();
    // A plug-in's _exit, or a signal sent to end the run, then gives the
    // report so far as a crash does.
    if (!vekHostPlatform::GuardProcessEnds(&error))
        PrintError("vekhost: warning: a plug-in that ends the process by _exit or a system call "
                   "ends the run "
                   "without a report: " +
                   error);
    RunOptions options = given;
    std::string autosavePath = options.AutosavePath();
    if (!AnchorOutputs(&options, &autosavePath, &error)) {
        PrintError("vekhost: " + error);
        std::fclose(report);
        return kExitNotRun;
    }
    options.autosavePath = autosavePath;
    options.hasAutosave = true;

    SetActivity("reading the inputs");
    RunInputs inputs;
    if (!ReadInputs(options, LocatePlugin(options.pluginPath), &inputs)) {
        // A refused map still gives a JSON reader its one object.
        if (options.json && !inputs.map.ok && !inputs.map.error.empty())
            WriteRefusedMapJson(options.mapPath, inputs.map, report);
        std::fclose(report);
        return kExitNotRun;
    }

    // The plug-in may write into its entities' values, which lie in the
    // map's bytes; the page shows them as the map has them.
    std::string mapAsRead;
    if (!options.htmlPath.empty())
        mapAsRead.assign(inputs.map.bytes.data(), inputs.map.bytes.size());

    RunRecord record;
    record.mapPath = options.mapPath;
    record.pluginPath = LocatePlugin(options.pluginPath);
    record.className = options.className;
    record.autosavePath = autosavePath;
    record.frames = options.frames;
    if (!RunClass(options, &inputs, &record)) {
        vekHostPlatform::KillChildren();
        std::fclose(report);
        return kExitNotRun;
    }
    // Nothing the plug-in started outlives the run, in whatever session.
    if (const std::size_t left = vekHostPlatform::KillChildren())
        record.problems.push_back(UnsignedText(left) + (left == 1 ? " process" : " processes") +
                                  " the plug-in started outlived its calls; killed");
    {
        const vekDriver::TimedStep step("building the plan");
        CollectMapGeometry(inputs.map, !options.svgPath.empty() || !options.htmlPath.empty(),
                           &record);
    }
    // The record holds all the report reads; the map and the world
    // stand-in's requests would only stand beside the report's tables. The
    // map is moved out, not assigned over: a string assigned an empty one
    // keeps its buffer. The leak tracker keeps its records, the only hold on
    // blocks a plug-in leaked. The page shows every entity's keys: for it
    // the map stays.
    if (options.htmlPath.empty()) {
        const MapParseResult released = std::move(inputs.map);
    }
    nyWorld::Reset();

    SetActivity("writing the report");
    const bool written = Publish(options, inputs.map, mapAsRead, &record, reportStream);
    // After the report, as the last thing said: the call the plug-in never
    // came back from.
    if (!record.pluginEnded.empty()) PrintError("vekhost: " + record.pluginEnded);
    if (!written) return kExitNotRun;
    if (!record.pluginEnded.empty()) return kExitPluginEnded;
    return record.problems.empty() ? kExitClean : kExitProblem;
}

}  // namespace vekHost
