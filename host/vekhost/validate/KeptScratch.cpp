// The --keep folder and what goes into it, through std::filesystem.
#include "vekhost/validate/KeptScratch.h"

#include <filesystem>
#include <system_error>

#include "common/OutputFile.h"
#include "common/QuotedExcerpt.h"

namespace vekHost {

namespace {

namespace fs = std::filesystem;

constexpr char kMarkText[] =
    "vekhost validate --keep: the scratch files of checks that did not pass\n";
// Full access for the owner, reading and entering for everyone else: 0755 in POSIX terms.
constexpr fs::perms kFolderMode = fs::perms::owner_all | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read |
                                  fs::perms::others_exec;

// A real folder (no link to one) that holds the mark as a regular file.
bool IsMarked(const fs::path& folder) {
    // Errors are not passed on: a status that cannot be read is neither a folder nor a regular
    // file, so the answer is false.
    std::error_code error;
    return fs::is_directory(fs::symlink_status(folder, error)) &&
           fs::is_regular_file(fs::symlink_status(folder / kKeepMark, error));
}

// Sets the mode before writing the mark, since the owner needs write access to the folder to
// create a file in it. False when either step fails.
bool Mark(const fs::path& folder) {
    std::error_code error;
    fs::permissions(folder, kFolderMode, fs::perm_options::replace, error);
    return !error && WriteOutputFile((folder / kKeepMark).string(), kMarkText);
}

}  // namespace

bool TakeKeepFolder(const std::string& folder, std::string* error) {
    const fs::path path(folder);
    std::error_code failed;
    // Looks at the path itself, not through a link: a link to a folder matches neither branch
    // below and is refused.
    const fs::file_status status = fs::symlink_status(path, failed);
    bool take = false;
    if (!fs::exists(status)) {
        // Missing parent folders are made as well.
        take = fs::create_directories(path, failed) && !failed;
    } else if (fs::is_directory(status)) {
        take = IsMarked(path) || fs::is_empty(path, failed);
    }
    // A folder marked earlier is marked again, which also resets its mode.
    if (take && Mark(path)) return true;
    *error = "--keep " + PathExcerpt(folder) +
             (fs::exists(status)
                  ? ": holds files that validate did not keep there; name a new or empty folder, "
                    "or one an earlier --keep made"
                  : ": cannot make the folder");
    return false;
}

std::string KeepScratch(const std::string& scratch, const std::string& keepRoot,
                        const std::string& name, std::string* error) {
    // The caller makes names differ between rounds: a seeded check run for several rounds passes
    // its name with "-3" for round 3.
    const fs::path target = fs::path(keepRoot) / name;
    std::error_code failed;
    if (fs::exists(fs::symlink_status(target, failed))) {
        // Only a marked folder may be deleted below. Returning here leaves both the target and the
        // scratch folder as they are.
        if (!IsMarked(target)) {
            *error = target.string() + " is not a folder validate kept";
            return std::string();
        }
        fs::remove_all(target, failed);
    }
    if (!failed) fs::rename(scratch, target, failed);
    if (failed) {
        // Another file system: copied, its links as links.
        failed.clear();
        // A copy leaves the scratch folder in place; it goes when validate removes the scratch
        // root at the end of the run.
        fs::copy(scratch, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks,
                 failed);
    }
    // Without the mark, a later run would refuse to replace this folder.
    if (failed || !Mark(target)) {
        *error = target.string() + ": " + (failed ? failed.message() : "cannot mark it");
        return std::string();
    }
    return target.string();
}

}  // namespace vekHost
