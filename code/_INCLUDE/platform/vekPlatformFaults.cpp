// The test builds' front of the platform seam: each call consults the
// faults and counters here, then the platform side. Single-threaded like
// the host's calls into the plug-in.
#include "vekPlatformFaults.h"

#include "vekPlatformOs.h"

namespace vekPlatformFaults {
namespace {

// The defaults mean no fault, the real clock and no watcher, so a fresh State passes every call
// through.
struct State {
    uint32_t blockCount = 0;
    uint32_t heapCount = 0;
    uint32_t failBlockAt = 0;  // absolute count to refuse, 0 none
    uint32_t failHeapAt = 0;
    bool failBySize = false;
    uint32_t failSize = 0;
    bool clockFixed = false;
    vekPlatform::LocalTime clock{};
    uint32_t clockReads = 0;
    uint32_t fileOpens = 0;
    BlockWatcher freeWatcher = nullptr;
    void* freeWatcherContext = nullptr;
};

// Built on first use and shared by the control functions and the vekPlatform front below.
State& state() {
    static State s;
    return s;
}

// Counts the request before deciding, so refused requests are counted too. The counted fault
// clears itself once it fires, while the size fault stays until Reset.
bool ShouldRefuseBlock(uint32_t size) {
    State& s = state();
    ++s.blockCount;
    if (s.failBlockAt != 0 && s.blockCount == s.failBlockAt) {
        s.failBlockAt = 0;
        return true;
    }
    return s.failBySize && size == s.failSize;
}

bool ShouldRefuseHeap() {
    State& s = state();
    ++s.heapCount;
    if (s.failHeapAt != 0 && s.heapCount == s.failHeapAt) {
        s.failHeapAt = 0;
        return true;
    }
    return false;
}

}  // namespace

// The free watcher is dropped as well, so it has to be set again after a Reset.
void Reset() { state() = State{}; }

void FailBlockAllocation(uint32_t nth) {
    // Turns the relative n into an absolute count: after 5 requests, nth 2 stores 7, so the 6th
    // passes and the 7th is refused. Zero cancels a pending fault.
    state().failBlockAt = nth == 0 ? 0 : state().blockCount + nth;
}

void FailBlockAllocationsOfSize(uint32_t size) {
    // One size is held at a time; a second call replaces the first.
    state().failBySize = true;
    state().failSize = size;
}

void FailHeapAllocation(uint32_t nth) {
    state().failHeapAt = nth == 0 ? 0 : state().heapCount + nth;
}

uint32_t BlockAllocationCount() { return state().blockCount; }
uint32_t HeapAllocationCount() { return state().heapCount; }

void FixClock(const vekPlatform::LocalTime& time) {
    state().clockFixed = true;
    state().clock = time;
}

uint32_t ClockReadCount() { return state().clockReads; }
uint32_t FileOpenCount() { return state().fileOpens; }

// Holds one watcher; a null one stops the watching.
void WatchBlockFrees(BlockWatcher watcher, void* context) {
    state().freeWatcher = watcher;
    state().freeWatcherContext = context;
}

}  // namespace vekPlatformFaults

namespace vekPlatform {

using vekPlatformFaults::state;

void* AllocBlock(uint32_t size) {
    if (vekPlatformFaults::ShouldRefuseBlock(size)) return nullptr;
    return vekPlatformOs::AllocBlock(size);
}

void FreeBlock(void* block) {
    // The watcher runs before the release, so the block's contents can still be read in it. Null
    // frees are not reported.
    if (block != nullptr && state().freeWatcher != nullptr)
        state().freeWatcher(block, state().freeWatcherContext);
    vekPlatformOs::FreeBlock(block);
}

void* HeapAlloc(size_t size) {
    if (vekPlatformFaults::ShouldRefuseHeap()) return nullptr;
    return vekPlatformOs::HeapAlloc(size);
}

LocalTime Now() {
    // Reads are counted whether the clock is fixed or real.
    ++state().clockReads;
    return state().clockFixed ? state().clock : vekPlatformOs::Now();
}

File OpenForReading(const char* path) {
    // Counts attempts, failed ones included, in the same counter as OpenForOverwrite.
    ++state().fileOpens;
    return vekPlatformOs::OpenForReading(path);
}

File OpenForOverwrite(const char* path, bool create, uint32_t createMode, bool* created) {
    ++state().fileOpens;
    return vekPlatformOs::OpenForOverwrite(path, create, createMode, created);
}

}  // namespace vekPlatform
