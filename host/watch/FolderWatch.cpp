// The listing of folders before and after, compared.
#include "watch/FolderWatch.h"

#include <filesystem>
#include <system_error>

namespace vekWatch {

namespace {

// Entries listed at most in one listing: a folder of a million files must
// not make every check slow. Beyond it the rest goes unseen.
constexpr std::size_t kMostEntries = 50000;

// Normalizes by text alone, without following links, so that "/w/a/../b" and "/w/b" count as one
// folder. If the working folder cannot be had, the path is normalized as given.
std::string Absolute(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

}  // namespace

// Each folder is kept once, under its absolute name, and listed right here: its state before is
// that of its own Add, not of a moment shared by all folders.
void FolderSnapshot::Add(const std::string& folder, bool deep) {
    if (folder.empty()) return;
    const std::string absolute = Absolute(folder);
    for (auto& [known, knownDeep] : folders_) {
        if (known != absolute) continue;
        if (deep && !knownDeep) {
            knownDeep = true;
            List(absolute, true, &entries_);
        }
        return;
    }
    folders_.emplace_back(absolute, deep);
    List(absolute, deep, &entries_);
}

void FolderSnapshot::AddFoldersHolding(const std::vector<std::string>& files) {
    // Made absolute before its parent is taken: with "/w" as working folder, "a.cfg" gives "/w",
    // whereas the bare name's parent is empty and Add would ignore it. Files in one folder cost
    // one listing, as Add drops repeats.
    for (const std::string& file : files)
        if (!file.empty()) Add(std::filesystem::path(Absolute(file)).parent_path().string(), false);
}

void FolderSnapshot::List(const std::string& folder, bool deep, Listing* listing) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        // The limit counts the whole map, over all folders and levels listed into it. No entry has
        // an empty path, so that name can serve as the mark Changes looks for.
        if (listing->size() >= kMostEntries) {
            listing->clear();  // marks the listing cut short
            listing->emplace(std::string(), vekHostPlatform::FileStamp{});
            return;
        }
        const std::string path = entries->path().lexically_normal().string();
        vekHostPlatform::FileStamp stamp;
        // An entry whose stamp cannot be read is left out, and so counts as absent from this
        // listing.
        if (!vekHostPlatform::ReadFileStamp(path, &stamp)) continue;
        // A link is an entry, not a folder to go into.
        const bool added = listing->emplace(path, stamp).second;
        if (added && deep && stamp.folder) List(path, true, listing);
    }
}

// Leaves the first listing as it was, so a second call compares against the same start, not
// against the call before.
std::vector<FolderChange> FolderSnapshot::Changes() const {
    Listing now;
    for (const auto& [folder, deep] : folders_) List(folder, deep, &now);
    std::vector<FolderChange> changes;
    // A listing cut short holds the empty name alone: nothing is told.
    if (entries_.count(std::string()) != 0 || now.count(std::string()) != 0) return changes;
    auto before = entries_.begin();
    auto after = now.begin();
    // Both maps are sorted by path, so one walk side by side pairs them. With a and c before, b
    // and c after: a is told as removed, b as made, and c has its stamps compared.
    while (before != entries_.end() || after != now.end()) {
        if (after == now.end() || (before != entries_.end() && before->first < after->first)) {
            changes.push_back(
                FolderChange{before->first, FolderChange::Kind::kRemoved, before->second.folder});
            ++before;
        } else if (before == entries_.end() || after->first < before->first) {
            changes.push_back(
                FolderChange{after->first, FolderChange::Kind::kMade, after->second.folder});
            ++after;
        } else {
            const vekHostPlatform::FileStamp& was = before->second;
            const vekHostPlatform::FileStamp& is = after->second;
            // Another identity under the same path means another file took the name, which counts
            // as a change even when size and time agree.
            const bool replaced = was.folder != is.folder || was.identity != is.identity;
            const bool written = !is.folder && (was.size != is.size ||
                                                was.modifiedNanoseconds != is.modifiedNanoseconds);
            if (replaced || written)
                changes.push_back(
                    FolderChange{after->first, FolderChange::Kind::kChanged, is.folder});
            ++before;
            ++after;
        }
    }
    return changes;
}

}  // namespace vekWatch
