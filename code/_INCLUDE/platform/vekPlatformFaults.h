// vekPlatformFaults.h - the test builds' front of the platform seam: refused
// allocations, a fixed clock, and a watch on the calls that tests pin the
// order of. Linked into tests, fuzzers and benchmarks (cusOmni2Static) in
// place of vekPlatformDirect.cpp; the plug-in that ships has none of it.
#ifndef VEK_PLATFORM_FAULTS_H
#define VEK_PLATFORM_FAULTS_H

#include <stddef.h>
#include <stdint.h>

#include "vekPlatform.h"

namespace vekPlatformFaults {

// Clears every fault, watcher and the fixed clock, and zeroes the counters.
void Reset();

// Refuses the n-th block allocation from now on (1 is the next), once.
void FailBlockAllocation(uint32_t nth);
// Refuses every block allocation of exactly this size.
void FailBlockAllocationsOfSize(uint32_t size);
// Refuses the n-th ordinary-heap allocation from now on (1 is the next), once.
void FailHeapAllocation(uint32_t nth);

// Block and heap allocations asked for since the last Reset.
uint32_t BlockAllocationCount();
uint32_t HeapAllocationCount();

// Now answers this time from now on.
void FixClock(const vekPlatform::LocalTime& time);

// Reads of the clock and opened files (for reading or for an overwrite)
// since the last Reset.
uint32_t ClockReadCount();
uint32_t FileOpenCount();

// Called with each block FreeBlock is given, before the platform takes it
// back; null stops watching.
typedef void (*BlockWatcher)(void* block, void* context);
void WatchBlockFrees(BlockWatcher watcher, void* context);

}  // namespace vekPlatformFaults

#endif  // VEK_PLATFORM_FAULTS_H
