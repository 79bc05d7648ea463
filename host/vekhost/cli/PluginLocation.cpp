// Finding a plug-in binary from the working folder, then beside vekhost.
#include "vekhost/cli/PluginLocation.h"

#include <filesystem>
#include <system_error>

#include "platform/HostPlatform.h"

namespace vekHost {

std::vector<std::string> PluginCandidates(const std::string& given, const std::string& folder) {
    std::vector<std::string> candidates{given};
    if (given.empty() || folder.empty() || std::filesystem::path(given).is_absolute())
        return candidates;
    candidates.push_back(folder + given);
    const std::size_t slash = given.find_last_of("/\\");
    const std::string parent = slash == std::string::npos ? std::string() : given.substr(0, slash + 1);
    const std::string name = given.substr(parent.size());
    const std::string library = vekHostPlatform::LibraryFileName(name);
    if (!name.empty()) candidates.push_back(folder + parent + library);
    return candidates;
}

std::string LocatePlugin(const std::string& given) {
    const std::string folder = vekHostPlatform::ExecutableFolder();
    if (given.empty()) return folder + vekHostPlatform::LibraryFileName("cusOmni2");
    for (const std::string& candidate : PluginCandidates(given, folder)) {
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    return given;
}

}  // namespace vekHost
