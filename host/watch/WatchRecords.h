// WatchRecords.h - what the recorders of each platform side
// (WatchRecordersPosix.cpp, WatchRecordersWin32.cpp) tell the records of
// ImportWatch.cpp, and the table of functions each side replaces.
#ifndef VEKHOST_WATCH_WATCHRECORDS_H
#define VEKHOST_WATCH_WATCHRECORDS_H

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

#include "platform/ImportPatch.h"
#include "watch/ImportWatch.h"

namespace vekWatch::records {

struct Recorder {
    vekHostPlatform::ImportReplacement import;
    Group group;
};
// This side's recorders, by imported name.
const std::vector<Recorder>& Recorders();

// The heap. Given notes a block the heap gave; Taking says whether a free
// of block may go on (false: it is refused and noted as a bad free).
void Given(void* block, std::size_t size, const void* caller);
bool Taking(void* block, const char* call, const void* caller);
// A block the C library moved on the plug-in's behalf (getline growing a
// buffer): from, when the watch gave it, is taken back without judgement,
// and to is given.
void Moved(void* from, void* to, std::size_t size, const void* caller);

// Files: a call naming path; opens counts it as an open or create.
void FileCall(const char* call, const char* path, bool writes, bool opens, const void* caller);

// The clock: counts a read and says whether the host has set the time.
bool ClockRead();
const LocalTime& SetTime();
// The set local time as seconds since 1970, taken as UTC.
std::time_t SetSeconds();
// The set local time in the fields of a struct tm: no daylight saving time,
// the day of the week and of the year left 0.
void SetParts(std::tm* parts);

}  // namespace vekWatch::records

#endif  // VEKHOST_WATCH_WATCHRECORDS_H
