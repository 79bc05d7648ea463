// vekPlatformFaults.h - fault injection and a fixed clock for the platform
// seam. Used by tests, fuzzers and benchmarks; the plug-in never calls it.
#ifndef VEK_PLATFORM_FAULTS_H
#define VEK_PLATFORM_FAULTS_H

#include <stddef.h>
#include <stdint.h>

#include "vekPlatform.h"

namespace vekPlatformFaults {

// Clears every fault and the fixed clock, and zeroes the counters.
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

void FixClock(const vekPlatform::LocalTime& time);

// Consulted by the two platform sides before the real call.
bool ShouldRefuseBlock(uint32_t size);
bool ShouldRefuseHeap();
bool FixedClock(vekPlatform::LocalTime* time);

}  // namespace vekPlatformFaults

#endif  // VEK_PLATFORM_FAULTS_H
