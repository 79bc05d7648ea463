// The run: read every input, load the plug-in, give it the class's
// entities, and report.
#include "vekhost/run/RunCommand.h"

#include <cstdio>
#include <string>
#include <utility>

#include "driver/CallGuard.h"
#include "ny/nyWorld.h"
#include "platform/HostPlatform.h"
#include "vekhost/cli/ExitStatus.h"
#include "vekhost/cli/HostActivity.h"
#include "vekhost/cli/PluginLocation.h"
#include "vekhost/run/GuestRun.h"
#include "vekhost/run/RunErrors.h"
#include "vekhost/run/RunInputs.h"
#include "vekhost/run/record/RunProblems.h"
#include "vekhost/run/RunPublish.h"
#include "vekhost/run/record/RunRecord.h"
#include "vekhost/run/report/RefusedMapJson.h"
#include "watch/ImportWatch.h"

namespace vekHost {

namespace {

// What comes before the inputs: the watcher of the calls' time limit, the
// report's stream, the guard of the process's end, and the output paths
// anchored. False, with the reason printed, when the run cannot go on.
bool PrepareRun(RunOptions* options, ReportStream* reportStream) {
    vekWatch::SetEnabled(!options->noWatch);
    std::string error;
    // First: the watcher outside this process takes its number.
    if (options->timeoutMs > 0 &&
        !vekDriver::StartCallWatcher(options->timeoutMs, kExitNotRun, kExitPluginEnded, &error)) {
        PrintError("vekhost: cannot keep --timeout-ms: " + error);
        return false;
    }
    // Taken before the plug-in is loaded.
    *reportStream = TakeReportStream(&error);
    if (reportStream->stream == nullptr) {
        PrintError("vekhost: " + error);
        return false;
    }
    vekHostPlatform::AdoptOrphans();
    // A plug-in's _exit, or a signal sent to end the run, then gives the
    // report so far as a crash does.
    if (!vekHostPlatform::GuardProcessEnds(&error))
        PrintError("vekhost: warning: a plug-in that ends the process by _exit or a system call "
                   "ends the run "
                   "without a report: " +
                   error);
    std::string autosavePath = options->AutosavePath();
    if (!AnchorOutputs(options, &autosavePath, &error)) {
        PrintError("vekhost: " + error);
        std::fclose(reportStream->stream);
        return false;
    }
    options->autosavePath = autosavePath;
    options->hasAutosave = true;
    return true;
}

}  // namespace

int RunCommand(const RunOptions& given) {
    RunOptions options = given;
    ReportStream reportStream;
    if (!PrepareRun(&options, &reportStream)) return kExitNotRun;
    std::FILE* report = reportStream.stream;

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
    record.autosavePath = options.autosavePath;
    record.frames = options.frames;
    RunFacts facts;
    if (!RunClass(options, &inputs, &record, &facts)) {
        vekHostPlatform::KillChildren();
        std::fclose(report);
        return kExitNotRun;
    }
    // Nothing the plug-in started outlives the run, in whatever session.
    facts.processesKilled = vekHostPlatform::KillChildren();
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
    const bool written = Publish(options, inputs.map, mapAsRead, &facts, &record, reportStream);
    // After the report, as the last thing said: the call the plug-in never
    // came back from.
    if (!facts.pluginEnded.empty()) PrintError("vekhost: " + facts.pluginEnded);
    if (!written) return kExitNotRun;
    if (!facts.pluginEnded.empty()) return kExitPluginEnded;
    return record.problems.empty() ? kExitClean : kExitProblem;
}

}  // namespace vekHost
