// Reading the run's inputs: the map, the parameter file and the --set
// options; and anchoring its outputs.
#include "vekhost/run/RunInputs.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "common/NumberFormat.h"
#include "common/QuotedExcerpt.h"
#include "params/SetOption.h"
#include "platform/HostPlatform.h"
#include "vekhost/cli/ProgressLine.h"
#include "vekhost/run/RunErrors.h"
#include "vekhost/run/RunFiles.h"
#include "vekEngine.h"
#include "writers/Utf8Text.h"

namespace vekHost {

namespace {

// Steps that cannot count their progress announce themselves on a terminal
// when their input is at least this large.
constexpr std::size_t kLargeMapBytes = 32u << 20;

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

}  // namespace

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

bool AnchorOutputs(RunOptions* options, std::string* autosavePath, std::string* error) {
    return Anchor(autosavePath, "--autosave", true, error) &&
           Anchor(&options->savePath, "--save", true, error) &&
           Anchor(&options->svgPath, "--svg", false, error) &&
           Anchor(&options->htmlPath, "--html", false, error);
}

}  // namespace vekHost
