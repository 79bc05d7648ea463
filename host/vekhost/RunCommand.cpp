// The run: read every input, load the plug-in, give it the class's
// entities, and report.
#include "RunCommand.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "NumberFormat.h"
#include "ParameterWriter.h"
#include "PluginBinary.h"
#include "Report.h"
#include "ReportJson.h"
#include "ReportSvg.h"
#include "RunRecord.h"
#include "ny/nyStandIns.h"
#include "World.h"
#include "mapfile/MapParser.h"
#include "ny/nyConsole.h"
#include "params/ParamFile.h"
#include "params/SetOption.h"
#include "platform/HostPlatform.h"

namespace vekHost {

using vekDriver::ClassObject;
using vekDriver::PluginBinary;

namespace {

constexpr int kExitClean = 0;
constexpr int kExitProblem = 1;
constexpr int kExitNotRun = 2;

void PrintError(const std::string& message) {
    std::fputs(message.c_str(), stderr);
    std::fputc('\n', stderr);
}

// Everything the run needs from its input files, read before the plug-in
// is loaded so that bad input runs nothing.
struct RunInputs {
    MapParseResult map;
    bool hasFileModule = false;
    std::string fileModule;
    std::vector<ParameterText> parameters;  // the file's lines, then the --set options
};

bool ReadInputs(const RunOptions& options, RunInputs* inputs) {
    inputs->map = ParseMapFile(options.mapPath);
    if (!inputs->map.ok) {
        PrintError(inputs->map.error);
        return false;
    }
    if (!options.paramsPath.empty()) {
        ParamFileResult file = ReadParamFile(options.paramsPath);
        if (!file.ok) {
            PrintError(file.error);
            return false;
        }
        inputs->hasFileModule = file.hasModule;
        inputs->fileModule = file.module;
        for (const ParamAssignment& assignment : file.assignments)
            inputs->parameters.push_back(ParameterText{
                assignment.name, assignment.value,
                options.paramsPath + ":" + IntText(assignment.line), true});
    }
    bool ok = true;
    for (const std::string& option : options.setOptions) {
        ParameterText text;
        std::string error;
        text.where = "--set " + option;
        if (!ParseSetOption(option, &text.name, &text.value, &error)) {
            PrintError(text.where + ": " + error);
            ok = false;
            continue;
        }
        inputs->parameters.push_back(text);
    }
    return ok;
}

// A writable copy for the SDK's char* parameters.
std::vector<char> Writable(const std::string& text) {
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    return copy;
}

// The class object with the entities, from Create to the release events.
void DriveClass(ClassObject module, World* world, int32_t frames) {
    module.Create();
    module.PrintParams();
    world->Run(module, frames);
}

void SaveAndBackUp(const RunOptions& options, ClassObject module, RunRecord* record) {
    if (options.save) {
        record->save.requested = true;
        if (options.savePath.empty()) {
            record->save.path = module.FileField();
            record->save.done = module.Save(nullptr) == 1;
        } else {
            record->save.path = options.savePath;
            std::vector<char> path = Writable(options.savePath);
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

int Publish(const RunOptions& options, RunRecord* record) {
    if (!options.svgPath.empty() && !WriteTextFile(options.svgPath, RenderSvgPlan(*record)))
        record->problems.push_back("cannot write the plan " + options.svgPath);
    const std::string report = options.json ? RenderJsonReport(*record) : RenderTextReport(*record);
    std::fwrite(report.data(), 1, report.size(), stdout);
    std::fflush(stdout);
    return record->problems.empty() ? kExitClean : kExitProblem;
}

}  // namespace

int RunCommand(const RunOptions& options) {
    RunInputs inputs;
    if (!ReadInputs(options, &inputs)) return kExitNotRun;
    World world;
    std::string error;
    if (!world.Build(inputs.map.entities, options.className, options.mapPath, &error)) {
        PrintError(error);
        return kExitNotRun;
    }

    RunRecord record;
    record.mapPath = options.mapPath;
    record.pluginPath =
        options.pluginPath.empty() ? vekHostPlatform::DefaultPluginPath() : options.pluginPath;
    record.className = options.className;
    record.autosavePath = options.hasAutosave ? options.autosavePath : options.className + ".txt";
    record.frames = options.frames;

    nyStandIns::Reset();
    nyConsole::Capture(true);
    PluginBinary library;
    if (!library.Open(record.pluginPath, options.abi, &error)) {
        PrintError(error);
        return kExitNotRun;
    }
    ClassObject module = library.CreateClass();
    if (module.IsNull()) {
        PrintError(record.pluginPath + ": CreateObjClass returned no class object");
        return kExitNotRun;
    }
    if (!module.IsCustomClass()) {
        PrintError(record.pluginPath + ": the class object does not answer Identify(\"custom\")");
        module.Delete();
        return kExitNotRun;
    }

    std::vector<char> name = Writable(options.className);
    std::vector<char> file = Writable(record.autosavePath);
    std::vector<char> moduleText = Writable(options.hasModule ? options.moduleText : "");
    module.Setup(name.data(), file.data(), moduleText.data(), nullptr);
    if (inputs.hasFileModule && !options.hasModule) {
        std::vector<char> fileModule = Writable(inputs.fileModule);
        module.SetModule(fileModule.data());
    }
    const std::vector<std::string> failures = WriteParameters(module, inputs.parameters);
    if (!failures.empty()) {
        for (const std::string& failure : failures) PrintError(failure);
        module.Delete();
        return kExitNotRun;
    }
    record.moduleText = module.ModuleField();

    DriveClass(module, &world, options.frames);
    SaveAndBackUp(options, module, &record);
    module.Delete();  // the deleting destructor, into the plug-in's tracked delete
    CollectEngineRecord(world, inputs.map.entities, &record);
    nyConsole::Capture(false);
    library.Close();
    return Publish(options, &record);
}

}  // namespace vekHost
