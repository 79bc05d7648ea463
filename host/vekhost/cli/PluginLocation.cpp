// Finding a plug-in binary: a path as it is, a bare name beside vekhost.
#include "vekhost/cli/PluginLocation.h"

#include <filesystem>
#include <system_error>

#include "platform/HostPlatform.h"

namespace vekHost {

namespace {

// True for a text that names a file by a path rather than a bare name. A
// backslash or a drive's colon is a separator to Windows only, but a bare
// name holds neither on any system.
bool IsPath(const std::string& given) { return given.find_first_of("/\\:") != std::string::npos; }

}  // namespace

std::vector<std::string> PluginCandidates(const std::string& given, const std::string& folder) {
    if (given.empty() || IsPath(given)) return {given};
    if (folder.empty()) return {};  // no folder of its own: nowhere to look
    std::vector<std::string> candidates{folder + given};
    const std::string library = vekHostPlatform::LibraryFileName(given);
    if (library != given) candidates.push_back(folder + library);
    return candidates;
}

std::string LocatePlugin(const std::string& given) {
    const std::string folder = vekHostPlatform::ExecutableFolder();
    if (given.empty()) return folder + vekHostPlatform::LibraryFileName("cusOmni2");
    const std::vector<std::string> candidates = PluginCandidates(given, folder);
    for (const std::string& candidate : candidates) {
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    // Never the bare name itself: the loader would take it from the working folder.
    return candidates.empty() ? folder + given : candidates.front();
}

}  // namespace vekHost
