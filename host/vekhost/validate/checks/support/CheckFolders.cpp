// The scratch and module folders of a check, compared before and after.
#include "vekhost/validate/checks/support/CheckFolders.h"

#include <filesystem>
#include <system_error>

#include "watch/ImportWatch.h"
#include "watch/WatchFindings.h"

namespace vekHost {

namespace {

// Files in the scratch folder whose names start with this are the host's own, such as
// vekcheck-present.txt.
constexpr char kHostNames[] = "vekcheck-";

// Gives one spelling for a path so that it can be compared as text: "." and ".." are folded away
// without asking the disk. If no absolute form can be had, the path is normalised as given.
std::string Absolute(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

}  // namespace

vekWatch::FolderSnapshot CheckFolders(const CheckContext& context) {
    vekWatch::FolderSnapshot folders;
    // With the watch off the snapshot stays empty, and UnseenCheckWrites returns early to match.
    if (!vekWatch::Enabled()) return folders;
    folders.Add(context.scratchFolder, true);
    folders.AddFoldersHolding({context.pluginPath});
    return folders;
}

std::vector<std::string> UnseenCheckWrites(const vekWatch::FolderSnapshot& before,
                                           const CheckContext& context,
                                           const std::vector<std::string>& allowed) {
    if (!vekWatch::Enabled()) return {};
    const std::filesystem::path scratch(Absolute(context.scratchFolder));
    std::vector<vekWatch::FolderChange> changes;
    for (vekWatch::FolderChange& change : before.Changes()) {
        const std::filesystem::path path(change.path);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        const bool hostName =
            path.parent_path() == scratch && path.filename().string().rfind(kHostNames, 0) == 0;
        // A check that names its allowed files has the host's names judged against that list too.
        if (allowed.empty() && hostName) continue;
        changes.push_back(std::move(change));
    }
    return vekWatch::UnseenWriteFindings(changes, vekWatch::Files(), allowed);
}

}  // namespace vekHost
