// WatchFindings.h - what the watch's records say of a plug-in, worded once
// for validate's checks and run's report.
#ifndef VEKHOST_WATCH_WATCHFINDINGS_H
#define VEKHOST_WATCH_WATCHFINDINGS_H

#include <string>
#include <vector>

#include "watch/FolderWatch.h"
#include "watch/ImportWatch.h"

namespace vekWatch {

// The plug-in's heap blocks still live: how many, their sizes and the
// first callers, named while the library is loaded. Empty when none.
std::string LeakFinding(const std::vector<LiveBlock>& blocks);

// "bad free: free(0x...) from CALLER: WHY; refused, not passed to the heap".
std::string BadFreeFinding(const BadFree& bad);

// The files the plug-in wrote (made, changed, renamed or removed) that are
// none of allowed nor a name beginning with one of them and a '.' (its
// backups and the guard files of a save), one finding each.
std::vector<std::string> StrayFileFindings(const std::vector<FileUse>& files,
                                           const std::vector<std::string>& allowed);

// The changes of a FolderSnapshot that no write of the plug-in's recorded
// in files names (a file written through a library it calls, or by a
// system call of its own), and that are none of allowed nor one of their
// backups as for StrayFileFindings, one finding each; a change inside a
// folder so named or so allowed is that folder's.
std::vector<std::string> UnseenWriteFindings(const std::vector<FolderChange>& changes,
                                             const std::vector<FileUse>& files,
                                             const std::vector<std::string>& allowed);

// The bad frees, the live blocks and the stray files of the records, as
// problems of a run; allowed as for StrayFileFindings. Call after the class
// object is deleted, before the library is unloaded.
void AppendFindings(const std::vector<std::string>& allowed, std::vector<std::string>* problems);

// The folders that hold files, as the plug-in starts, for
// AppendUnseenWrites; nothing when the watch is off.
FolderSnapshot FoldersHolding(const std::vector<std::string>& files);
// The unseen writes in those folders since (UnseenWriteFindings), as
// problems of a run; allowed as for StrayFileFindings.
void AppendUnseenWrites(const FolderSnapshot& before, const std::vector<std::string>& allowed,
                        std::vector<std::string>* problems);

// Every file the plug-in named, one "call path" each, for a listing.
std::string FileListing(const std::vector<FileUse>& files);

}  // namespace vekWatch

#endif  // VEKHOST_WATCH_WATCHFINDINGS_H
