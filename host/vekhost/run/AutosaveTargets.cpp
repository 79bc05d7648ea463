// Save would fail on a folder, and would write into a device or a pipe
// the user never meant as a module's file.
#include "vekhost/run/AutosaveTargets.h"

#include "common/InputFile.h"

namespace vekHost {

namespace {

bool CheckTarget(const std::string& path, std::string* error) {
    const char* reason = NotRegularReason(KindOfFile(path));
    if (reason == nullptr) return true;
    *error = path + ": " + reason;
    return false;
}

}  // namespace

bool CheckAutosaveTargets(const RunOptions& options, std::string* error) {
    if (!CheckTarget(options.AutosavePath(), error)) return false;
    return !options.save || options.savePath.empty() || CheckTarget(options.savePath, error);
}

}  // namespace vekHost
