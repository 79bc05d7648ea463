// The watch's findings in words.
#include "watch/WatchFindings.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

#include "platform/ImportPatch.h"

namespace vekWatch {

namespace {

// Turns the records the watch keeps of a plug-in's run into sentences for a report. AppendFindings
// draws on the bad frees, live blocks and recorded file uses, while AppendUnseenWrites compares a
// folder snapshot taken beforehand with the folders as they are now. Paths are brought to one
// normal form before they are compared, so that one file spelled two ways counts once. Recorded
// writes are judged by the first route and excluded from the second, which keeps one write from
// being reported by both.
constexpr std::size_t kCallersNamed = 3;

// The widest 64-bit pointer, 0x and 16 digits, needs 19 bytes with its terminator, so the buffer
// cannot cut it short.
std::string Address(const void* address) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", address);
    return text;
}

// Works on the text alone: the file need not exist and links are not followed. With /home/u as
// working folder, "a/../b.txt" becomes "/home/u/b.txt". If the working folder cannot be read, the
// path is normalized as it was given.
std::string Normal(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

// Where the plug-in's call named, as the working folder was then.
std::string WherePlaced(const FileUse& use) {
    return use.absolute.empty() ? Normal(use.path) : use.absolute;
}

bool Allowed(const std::string& path, const std::vector<std::string>& allowed) {
    for (const std::string& name : allowed) {
        if (name.empty()) continue;
        if (path == name) return true;
        // At least one character must follow the dot. With "/t/a.so" allowed, "/t/a.so.bak"
        // passes, but "/t/a.so." and "/t/a.so2" do not.
        if (path.size() > name.size() + 1 && path.compare(0, name.size(), name) == 0 &&
            path[name.size()] == '.')
            return true;
    }
    return false;
}

// The separator after the prefix is what tells "/t/out/x", inside "/t/out", from "/t/out2/x",
// which is not. The folder itself does not count as inside.
bool InsideFolder(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
           (path[folder.size()] == '/' || path[folder.size()] == '\\');
}

const char* ChangeWords(const FolderChange& change) {
    switch (change.kind) {
    case FolderChange::Kind::kMade: return change.folder ? "a folder made" : "a file made";
    case FolderChange::Kind::kChanged:
        return change.folder ? "a folder replaced" : "a file changed";
    case FolderChange::Kind::kRemoved: return change.folder ? "a folder removed" : "a file removed";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new kind is left out.
    return "changed";
}

}  // namespace

std::string LeakFinding(const std::vector<LiveBlock>& blocks) {
    if (blocks.empty()) return std::string();
    std::size_t bytes = 0;
    for (const LiveBlock& block : blocks) bytes += block.size;
    // By caller, in the order each first took a block.
    std::vector<const void*> callers;
    // The map sorts by address, which differs from run to run; the callers vector beside it keeps
    // the order of first appearance for the text.
    std::map<const void*, std::vector<std::size_t>> sizes;
    for (const LiveBlock& block : blocks) {
        if (sizes.find(block.caller) == sizes.end()) callers.push_back(block.caller);
        sizes[block.caller].push_back(block.size);
    }
    std::string text = std::to_string(blocks.size()) +
                       (blocks.size() == 1 ? " heap block" : " heap blocks") +
                       " of the plug-in's own (" + std::to_string(bytes) +
                       " bytes) still live after its class object was deleted: ";
    // Blocks of 16, 16 and 64 bytes from one caller read "3 of 16 to 64 bytes taken at" and the
    // place. With five callers, three are described and the closing words count the other 2.
    for (std::size_t i = 0; i < callers.size() && i < kCallersNamed; ++i) {
        const std::vector<std::size_t>& these = sizes[callers[i]];
        const std::size_t least = *std::min_element(these.begin(), these.end());
        const std::size_t most = *std::max_element(these.begin(), these.end());
        text += (i == 0 ? "" : "; ") + std::to_string(these.size()) + " of " +
                std::to_string(least) +
                (most != least ? " to " + std::to_string(most) : std::string()) +
                " bytes taken at " + vekHostPlatform::DescribeAddress(callers[i]);
    }
    if (callers.size() > kCallersNamed)
        text += "; and from " + std::to_string(callers.size() - kCallersNamed) + " other callers";
    return text;
}

std::string BadFreeFinding(const BadFree& bad) {
    return "bad free: " + bad.call + "(" + Address(bad.address) + ") from " + bad.caller + ": " +
           bad.why + "; refused, not passed to the heap";
}

std::vector<std::string> StrayFileFindings(const std::vector<FileUse>& files,
                                           const std::vector<std::string>& allowed) {
    // Empty names are dropped before Normal, which could otherwise turn them into a path that was
    // never allowed.
    std::vector<std::string> normalAllowed;
    for (const std::string& name : allowed)
        if (!name.empty()) normalAllowed.push_back(Normal(name));
    std::vector<std::string> findings;
    std::vector<std::string> named;
    for (const FileUse& use : files) {
        if (!use.writes) continue;
        const std::string path = WherePlaced(use);
        if (Allowed(path, normalAllowed)) continue;
        // A path written several times gives one finding, worded from its first recorded write.
        bool again = false;
        for (const std::string& seen : named) again = again || seen == path;
        if (again) continue;
        named.push_back(path);
        findings.push_back(
            "the plug-in wrote " + use.path + " (" + use.call + " from " + use.caller +
            "), which is not the module's file, the path given to Save nor a backup of either");
    }
    return findings;
}

std::vector<std::string> UnseenWriteFindings(const std::vector<FolderChange>& changes,
                                             const std::vector<FileUse>& files,
                                             const std::vector<std::string>& allowed) {
    std::vector<std::string> named;
    for (const std::string& name : allowed)
        if (!name.empty()) named.push_back(Normal(name));
    // Recorded writes join the allowed names here, stray or not, since StrayFileFindings already
    // speaks for them.
    for (const FileUse& use : files)
        if (use.writes) named.push_back(WherePlaced(use));
    std::vector<std::string> findings;
    std::vector<std::string> folders;  // named already: their contents go with them
    for (const FolderChange& change : changes) {
        if (Allowed(change.path, named)) continue;
        bool covered = false;
        for (const std::string& name : named) covered = covered || InsideFolder(change.path, name);
        for (const std::string& folder : folders)
            covered = covered || InsideFolder(change.path, folder);
        if (covered) continue;
        // A reported folder covers only the changes that come after it in the list, so a folder
        // has to precede its contents for them to be folded into it.
        if (change.folder) folders.push_back(change.path);
        findings.push_back(
            "the plug-in wrote " + change.path + " (" + ChangeWords(change) +
            " while it ran, by no call of its own the watch sees: a library's or a system "
            "call's), which is not the module's file, the path given to Save nor a backup of "
            "either");
    }
    return findings;
}

// Appends to problems and leaves what is there, so several checks can share one list.
void AppendFindings(const std::vector<std::string>& allowed, std::vector<std::string>* problems) {
    if (!Enabled()) return;
    for (const BadFree& bad : BadFrees()) problems->push_back(BadFreeFinding(bad));
    const std::string leaks = LeakFinding(LiveBlocks());
    if (!leaks.empty()) problems->push_back(leaks);
    for (std::string& stray : StrayFileFindings(Files(), allowed))
        problems->push_back(std::move(stray));
}

FolderSnapshot FoldersHolding(const std::vector<std::string>& files) {
    FolderSnapshot folders;
    if (Enabled()) folders.AddFoldersHolding(files);
    return folders;
}

// The snapshot must come from FoldersHolding before the plug-in runs; the comparison is made at
// this call, against the file uses recorded up to now.
void AppendUnseenWrites(const FolderSnapshot& before, const std::vector<std::string>& allowed,
                        std::vector<std::string>* problems) {
    if (!Enabled()) return;
    for (std::string& unseen : UnseenWriteFindings(before.Changes(), Files(), allowed))
        problems->push_back(std::move(unseen));
}

std::string FileListing(const std::vector<FileUse>& files) {
    std::string text;
    for (const FileUse& use : files) text += (text.empty() ? "" : ", ") + use.call + " " + use.path;
    return text;
}

}  // namespace vekWatch
