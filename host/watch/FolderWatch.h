// FolderWatch.h - what the plug-in changed in a few folders by any means:
// their entries (names, kinds, sizes, modification times and identities)
// listed before a check or a run and again after it, compared. Sees what
// the import records cannot: a file written for the plug-in by a library
// it calls (libstdc++'s streams, whose own calls of the C library are not
// the plug-in's imports) or by a system call of its own. Only the folders
// listed are seen, and a change is the plug-in's only as far as nobody
// else writes there meanwhile.
#ifndef VEKHOST_WATCH_FOLDERWATCH_H
#define VEKHOST_WATCH_FOLDERWATCH_H

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileStamp.h"

namespace vekWatch {

struct FolderChange {
    enum class Kind { kMade, kChanged, kRemoved };
    std::string path;  // absolute
    Kind kind;
    bool folder;
};

class FolderSnapshot {
public:
    // Lists folder's entries, and when deep those of the folders in it in
    // turn. A folder that cannot be read lists nothing.
    void Add(const std::string& folder, bool deep);
    // The folders that hold each of the files (empty names left out), one
    // level each.
    void AddFoldersHolding(const std::vector<std::string>& files);
    // The folders listed anew, against the listing taken: what was made,
    // changed or removed since, in path order. A folder's own time and size
    // follow its entries and do not count.
    std::vector<FolderChange> Changes() const;

private:
    using Listing = std::map<std::string, vekHostPlatform::FileStamp>;
    static void List(const std::string& folder, bool deep, Listing* listing);

    std::vector<std::pair<std::string, bool>> folders_;  // absolute, deep
    Listing entries_;
};

}  // namespace vekWatch

#endif  // VEKHOST_WATCH_FOLDERWATCH_H
