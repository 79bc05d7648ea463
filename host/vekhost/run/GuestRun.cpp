// The guest run: the world, the plug-in's class on it, and the session's
// record.
#include "vekhost/run/GuestRun.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "common/NumberFormat.h"
#include "common/OutputFile.h"
#include "common/QuotedExcerpt.h"
#include "driver/BaseMembers.h"
#include "driver/CallGuard.h"
#include "session/GuestSession.h"
#include "driver/ParameterWriter.h"
#include "driver/PluginBinary.h"
#include "driver/PluginWorld.h"
#include "platform/HostPlatform.h"
#include "vekhost/cli/ExitStatus.h"
#include "vekhost/cli/HostActivity.h"
#include "vekhost/cli/PluginEnd.h"
#include "vekhost/cli/ProgressLine.h"
#include "vekhost/run/DrawCounting.h"
#include "vekhost/run/MissingClassWarning.h"
#include "vekhost/run/RunErrors.h"
#include "watch/FolderWatch.h"
#include "watch/ImportWatch.h"
#include "watch/WatchFindings.h"
#include "writers/Utf8Text.h"

namespace vekHost {

using vekDriver::ClassObject;
using vekDriver::GuestSession;
using vekDriver::PluginBinary;
using vekDriver::SessionEnd;

namespace {

// Steps that cannot count their progress announce themselves on a terminal
// when their input is at least this large.
constexpr std::size_t kManyEntities = 100000;

// The world's stages on the terminal. The frames run with the journal
// counting only (DrawCounting.h).
class ProgressLines : public vekDriver::WorldProgress {
public:
    void StartCreating(std::size_t entities) override {
        creating_.emplace("creating " + UnsignedText(entities) + " entities", 0);
        if (entities >= kManyEntities) creating_->Show();
    }
    void EndCreating() override { creating_.reset(); }
    void StartDrawing(int32_t frames) override {
        counting_.emplace();
        drawing_.emplace("drawing " + IntText(frames) + " frames", static_cast<uint64_t>(frames));
    }
    void Drew(int32_t framesDone) override { drawing_->Advance(static_cast<uint64_t>(framesDone)); }
    void EndDrawing() override {
        drawing_.reset();
        counting_.reset();
    }

private:
    std::optional<ProgressLine> creating_;
    std::optional<DrawsCountedOnly> counting_;
    std::optional<ProgressLine> drawing_;
};

// CreateCustomStatic's failures, summed up on stderr like the world's
// warnings: the report lists each entity's answer. When the class's table
// still holds the SDK's own CreateCustomStatic, which fails every entity,
// the author's member of that name overrides nothing: a fault of the
// plug-in, not of the map, and a problem of the run, returned.
std::string WarnOfFailedCreates(const PluginWorld& world, const PluginBinary& library,
                                ClassObject module) {
    std::size_t failed = 0;
    const WorldEntity* first = nullptr;
    for (const WorldEntity& entity : world.Entities()) {
        if (!entity.created || entity.createResult == 0) continue;
        if (first == nullptr) first = &entity;
        ++failed;
    }
    if (failed == 0) return std::string();
    std::string warning = "vekhost: warning: CreateCustomStatic failed for " +
                          UnsignedText(failed) + " of " + UnsignedText(world.Entities().size()) +
                          " entities (entity " + UnsignedText(first->mapIndex) + " first, with " +
                          Hex32Text(static_cast<uint32_t>(first->createResult)) + ")";
    std::string problem;
    SetActivity("reading the class's table");
    if (vekDriver::HoldsBaseCreateCustomStatic(library, module)) {
        const std::string note = vekDriver::BaseCreateCustomStaticNote(module);
        warning += "; " + note;
        problem = "CreateCustomStatic failed for " + UnsignedText(failed) + " of " +
                  UnsignedText(world.Entities().size()) + " entities: " + note;
    }
    PrintError(warning);
    SetActivity("running the plug-in");
    return problem;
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

// The folders the plug-in may write in unseen by its calls, as it starts.
// Its own folders (the autosave's and --save's) are its to answer for; the
// inputs' and the other outputs' folders may be written by other programs
// meanwhile (a map in /tmp beside a compiler's temporaries), so a change
// there is told, not held against the run.
struct WatchedFolders {
    vekWatch::FolderSnapshot module;
    vekWatch::FolderSnapshot shared;
};

WatchedFolders SnapshotFolders(const RunOptions& options, const RunRecord& record) {
    return WatchedFolders{
        vekWatch::FoldersHolding({record.autosavePath, options.savePath}),
        vekWatch::FoldersHolding({options.mapPath, options.paramsPath, record.pluginPath,
                                  options.svgPath, options.htmlPath})};
}

// The unseen writes in the module's folders into facts; those in the
// shared folders told as warnings.
void FindUnseenWrites(const RunOptions& options, const RunRecord& record,
                      const WatchedFolders& folders, RunFacts* facts) {
    const std::vector<std::string> ownOutputs = {record.autosavePath, options.savePath,
                                                 options.svgPath, options.htmlPath};
    vekWatch::AppendUnseenWrites(folders.module, ownOutputs, &facts->unseenWrites);
    std::vector<std::string> sharedChanges;
    vekWatch::AppendUnseenWrites(folders.shared, ownOutputs, &sharedChanges);
    // A busy folder (/tmp beside a compiler) changes by the dozen: the first
    // few told, the rest counted.
    constexpr std::size_t kSharedChangesTold = 3;
    std::size_t told = 0;
    for (const std::string& change : sharedChanges) {
        const bool counted = std::find(facts->unseenWrites.begin(), facts->unseenWrites.end(),
                                       change) != facts->unseenWrites.end();
        if (counted) continue;
        if (++told <= kSharedChangesTold)
            PrintError("warning: " + change + ", unless another program wrote it meanwhile");
    }
    if (told > kSharedChangesTold)
        PrintError(
            "warning: and " + UnsignedText(told - kSharedChangesTold) +
            " more changes in the folders of the run's inputs and outputs while the plug-in ran");
}

// What the guarded part of the run works on.
struct PluginRun {
    const RunOptions* options;
    RunInputs* inputs;
    RunRecord* record;
    RunFacts* facts;
    PluginWorld* world;
    PluginBinary* library;
    GuestSession* session;
    bool ok = true;
};

// The session's end, with the plug-in's library let go: unloaded, or left
// loaded under threads of its that still run or after a crash, when the
// watch's records are not read either.
void EndSession(PluginRun& run, bool keepLoaded, bool readFindings = true) {
    SessionEnd end;
    end.ownFiles = {run.record->autosavePath, run.options->savePath};
    end.readFindings = readFindings;
    end.library = run.library;
    end.keepLoaded = keepLoaded;
    run.facts->guest = run.session->Finish(*run.world, run.inputs->map.entities, end);
    AdoptGuestRecord(&run.facts->guest, run.record);
}

// The class named, given its module's file and module text, and its
// parameters written. False, with the reasons printed and the class
// deleted, when a parameter cannot be written.
bool SetUpClass(const PluginRun& run, ClassObject module) {
    const RunOptions& options = *run.options;
    std::vector<char> name = vekDriver::WritableText(options.className);
    std::vector<char> file = vekDriver::WritableText(run.record->autosavePath);
    std::vector<char> moduleText =
        vekDriver::WritableText(options.hasModule ? options.moduleText : "");
    module.Setup(name.data(), file.data(), moduleText.data(), nullptr);
    if (run.inputs->paramFile.hasModule && !options.hasModule) {
        std::vector<char> fileModule = vekDriver::WritableText(run.inputs->paramFile.module);
        module.SetModule(fileModule.data());
    }
    const std::vector<std::string> failures =
        WriteParameters(module, run.inputs->parameters, options.paramsPath, &run.facts->overruns);
    if (failures.empty()) return true;
    for (const std::string& failure : failures) PrintError(failure);
    module.Delete();
    return false;
}

// The class from Create to the release events, then its files saved and
// its references counted, and the class deleted. After a call that threw
// the run goes straight to the release events, and then to the class's
// deletion: the report shows what came before.
void DriveClass(PluginRun& run, ClassObject module) {
    const GuestSession& session = *run.session;
    module.Create();
    if (!session.Faulted()) module.PrintParams();
    ProgressLines progress;
    run.world->Run(module, run.options->frames, &progress);
    if (!session.Faulted()) {
        run.facts->failedCreates = WarnOfFailedCreates(*run.world, *run.library, module);
        SaveAndBackUp(*run.options, module, run.record);
    }
    // Every reference the run's entities took is given back by now.
    if (!session.Faulted()) run.facts->references = module.GetRefCount();
    module.Delete();  // the deleting destructor, into the plug-in's tracked delete
}

// The plug-in's part of the run, from loading it to unloading it, run by
// RunGuest. False when the run cannot start, with the reason printed.
bool DrivePlugin(PluginRun& run) {
    const RunOptions& options = *run.options;
    RunRecord* record = run.record;
    PluginBinary& library = *run.library;
    const WatchedFolders folders = SnapshotFolders(options, *record);
    // The plug-in's threads are those that come after: its library cannot
    // be unloaded under one still running.
    const std::vector<vekHostPlatform::ThreadInfo> threadsBefore =
        vekHostPlatform::ProcessThreads();
    std::string error;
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
    ClassObject module = library.CreateClass();
    if (module.IsNull() && run.session->Faulted()) {
        // Reported: the factory's exception is the plug-in's fault.
        EndSession(run, false);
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
    if (!SetUpClass(run, module)) return false;
    record->moduleText = module.ModuleField();
    DriveClass(run, module);
    SetActivity("collecting the engine's record");
    FindUnseenWrites(options, *record, folders, run.facts);
    run.facts->threadsLeft = NewThreads(threadsBefore);
    // The plug-in's static objects may still print as the library unloads;
    // that text belongs to the report too, not glued in front of it.
    EndSession(run, !run.facts->threadsLeft.empty());
    return true;
}

void CallPlugin(void* argument) {
    PluginRun& run = *static_cast<PluginRun*>(argument);
    run.ok = DrivePlugin(run);
}

// Where the process cannot go on after the plug-in's end: the line alone.
void SayPluginEnded(const vekHostPlatform::GuestEnd& end) {
    PrintError("vekhost: " + PluginEndText(end, vekDriver::CurrentCall()));
    std::fflush(stderr);
}

}  // namespace

bool RunClass(const RunOptions& options, RunInputs* inputs, RunRecord* record, RunFacts* facts) {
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
    GuestSession session(nyJournal::Mode::kRequests);
    PluginBinary library;
    PluginRun run{&options, inputs, record, facts, &world, &library, &session};
    const vekHostPlatform::GuestEnd end =
        vekHostPlatform::RunGuest(CallPlugin, &run, SayPluginEnded, kExitPluginEnded);
    if (end.kind == vekHostPlatform::GuestEnd::Kind::kReturned) return run.ok;
    // The plug-in's frames are gone: none of its code runs again, not even
    // its static objects' destructors, and what the engine was asked for
    // until then is the report.
    facts->pluginEnded = PluginEndText(end, vekDriver::CurrentCall());
    vekDriver::AbandonCall();
    EndSession(run, true, false);
    return true;
}

}  // namespace vekHost
