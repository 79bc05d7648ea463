// WatchRecords.h - what the recorders of each platform side
// (WatchRecordersPosix.cpp, WatchRecordersWin32.cpp) tell the records of
// ImportWatch.cpp, and the table of functions each side replaces; the
// heap's records inline.
#ifndef VEKHOST_WATCH_WATCHRECORDS_H
#define VEKHOST_WATCH_WATCHRECORDS_H

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

#include "platform/ImportPatch.h"
#include "watch/BlockTable.h"
#include "watch/ImportWatch.h"
#include "watch/RecordLock.h"

namespace vekWatch::records {

struct Recorder {
    vekHostPlatform::ImportReplacement import;
    Group group;
};
// This side's recorders, by imported name.
const std::vector<Recorder>& Recorders();

// What every heap call of the plug-in's reads and writes: the table's
// fields, the observer and the lock's owner flags in one cache line, so
// that a record of a block the table holds touches that line, the block's
// slot and nothing else. Set before the first recorder is attached, and
// never destroyed: a plug-in's static objects may free as the process ends.
struct alignas(64) HeapRecords {
    BlockTable blocks;
    FreeObserver observer = nullptr;
    RecordLock lock;  // its owner's flags first
    void* observerContext = nullptr;
};
static_assert(sizeof(BlockTable) + sizeof(FreeObserver) + 2 <= 64,
              "the table's fields, the observer and the lock's owner flags share a cache line");
extern HeapRecords* heap;

// The records of a heap call made by a thread that is not the lock's
// owner, or while another thread wants the lock: the same, under lock().
void GivenAsOther(void* block, std::size_t size, const void* caller);
BlockTable::Taken TakeAsOther(void* block);
// A free of a block the table does not hold as live: whether it may go
// on, a refusal noted as a bad free; then the observer, as for any free.
bool TakingUnusual(void* block, BlockTable::Taken taken, const char* call, const void* caller);

// The heap, inline in every recorder: the recorders of malloc and free are
// the plug-in's most frequent calls into the host. Given notes a block the
// heap gave; Taking says whether a free of block may go on (false: it is
// refused and noted as a bad free).
[[gnu::always_inline]] inline void Given(void* block, std::size_t size, const void* caller) {
    if (block == nullptr) return;
    HeapRecords& records = *heap;
    if (__builtin_expect(!records.lock.EnterAsOwner(), 0)) return GivenAsOther(block, size, caller);
    // Out of room for the record: the block goes unrecorded (its free
    // passes as one from before the watch), and the plug-in never sees the
    // host's failure.
    records.blocks.Give(block, size, caller);
    records.lock.LeaveAsOwner();
}

[[gnu::always_inline]] inline bool Taking(void* block, const char* call, const void* caller) {
    if (block == nullptr) return true;
    HeapRecords& records = *heap;
    BlockTable::Taken taken;
    if (__builtin_expect(records.lock.EnterAsOwner(), 1)) {
        taken = records.blocks.Take(block);
        records.lock.LeaveAsOwner();
    } else {
        taken = TakeAsOther(block);
    }
    if (__builtin_expect(taken != BlockTable::Taken::kWasLive, 0))
        return TakingUnusual(block, taken, call, caller);
    if (records.observer != nullptr) records.observer(block, caller, records.observerContext);
    return true;
}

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
