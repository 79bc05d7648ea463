// Save would fail on a folder, a writer would wait for ever on a FIFO, and
// an output named like an input would replace what the user asked to read.
#include "vekhost/run/RunFiles.h"

#include "common/InputFile.h"
#include "common/OutputFile.h"
#include "common/QuotedExcerpt.h"

namespace vekHost {

namespace {

struct NamedFile {
    const char* role;  // "--svg", "the map"
    std::string path;
};

}  // namespace

bool CheckRunFiles(const RunOptions& options, const std::string& pluginPath, std::string* error) {
    if (const char* reason = NotRegularReason(KindOfFile(pluginPath))) {
        *error = PathExcerpt(pluginPath) + ": " + reason;
        return false;
    }
    std::string savePath = options.save ? options.savePath : std::string();
    const NamedFile outputs[] = {{"the module's file", options.AutosavePath()},
                                 {"--save", savePath},
                                 {"--svg", options.svgPath},
                                 {"--html", options.htmlPath}};
    const NamedFile inputs[] = {{"the map", options.mapPath},
                                {"the parameter file", options.paramsPath},
                                {"the plug-in", pluginPath}};
    for (const NamedFile& output : outputs) {
        if (output.path.empty()) continue;
        if (const char* reason = NotAnOutputReason(output.path)) {
            *error = PathExcerpt(output.path) + ": " + reason;
            return false;
        }
        for (const NamedFile& input : inputs) {
            if (input.path.empty() || !SameFile(output.path, input.path)) continue;
            *error = std::string(output.role) + " " + PathExcerpt(output.path) + ": is " +
                     input.role + " " + PathExcerpt(input.path) +
                     "; an output never replaces an input";
            return false;
        }
    }
    return true;
}

}  // namespace vekHost
