// ImportWatch.h - the plug-in binary's own calls into the C runtime and the
// operating system, seen. After the plug-in is loaded and before its
// factory runs, its import slots for the heap, file and clock functions are
// pointed at recorders of the host (platform/ImportPatch.h); each recorder
// notes the call and its caller and passes it on, but for a free of a
// block the heap never gave or already took back, which is noted and
// refused. The host's own calls and other libraries' are not seen.
//
// The records are the process's, kept until Reset: a check in a child of
// its own, or one run, reads only its own.
//
// Not seen: a binary that makes its system calls itself or carries a C
// library linked into it; Sees() tells which groups the binary imports at
// all, so that a check can say the binary hides them.
#ifndef VEKHOST_WATCH_IMPORTWATCH_H
#define VEKHOST_WATCH_IMPORTWATCH_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vekWatch {

// On unless turned off (--no-watch); read at Attach.
void SetEnabled(bool on);
bool Enabled();

// Why the plug-in's calls are not watched: "--no-watch", or the platform
// side's reason when it cannot rewrite imports; empty when they are.
std::string UnwatchedReason();

// Points the library's imports at the recorders, when enabled. A library
// whose imports cannot be rewritten runs unwatched, the reason kept.
void Attach(void* library);
// Forgets the records (the library stays watched).
void Reset();

enum class Group { kHeap, kFiles, kClock };
// True when an attached library imports any watched function of the group.
bool Sees(Group group);
// The watched functions of the group the binary imports, "malloc, free".
std::string ImportedNames(Group group);
// Why the last Attach watched nothing; empty when it did.
const std::string& AttachProblem();
// What a check says of a binary that does not import a group's functions.
std::string HiddenGroupText(Group group);

struct LiveBlock {
    const void* address;
    std::size_t size;
    const void* caller;  // the plug-in's instruction after its call
    uint64_t order;      // the count of blocks given before it
};
// Blocks the plug-in took from the heap and has not given back, oldest first.
std::vector<LiveBlock> LiveBlocks();

struct BadFree {
    const void* address;
    std::string call;    // "free", "operator delete", "realloc"
    std::string why;     // "it was taken back already", ...
    std::string caller;  // DescribeAddress of the plug-in's call
};
// Frees that were refused.
std::vector<BadFree> BadFrees();

struct FileUse {
    std::string call;  // "fopen(\"wb\")", "open", "rename", "stat", ...
    std::string path;  // as the plug-in named it
    bool writes;       // creates, changes or removes the file
    std::string caller;
    // A write's path as the working folder made it at the call,
    // normalized; empty for a query or when it could not be told. A
    // plug-in that moves to another folder afterwards does not move its
    // files.
    std::string absolute = {};
};
std::vector<FileUse> Files();
// Opens and creates of files (not status queries), since Reset.
uint32_t FileOpens();
// Reads of the clock, local or system, since Reset.
uint32_t ClockReads();

// The local time the plug-in's clock reads give while set: the system time
// functions give the matching seconds, the local time functions exactly
// these fields.
struct LocalTime {
    int year, month, day, hour, minute, second;
};
void SetClock(const LocalTime& time);
void ClearClock();

// Told of every free the plug-in makes that goes on to the heap, before it
// does: block is still the plug-in's; caller is the plug-in's call.
using FreeObserver = void (*)(const void* block, const void* caller, void* context);
void SetFreeObserver(FreeObserver observer, void* context);

}  // namespace vekWatch

#endif  // VEKHOST_WATCH_IMPORTWATCH_H
