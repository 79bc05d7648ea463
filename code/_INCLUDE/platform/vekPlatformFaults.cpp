// Fault injection shared by both platform sides. Single-threaded like the
// host's calls into the plug-in.
#include "vekPlatformFaults.h"

namespace vekPlatformFaults {
namespace {

struct State {
    uint32_t blockCount = 0;
    uint32_t heapCount = 0;
    uint32_t failBlockAt = 0;  // absolute count to refuse, 0 none
    uint32_t failHeapAt = 0;
    bool failBySize = false;
    uint32_t failSize = 0;
    bool clockFixed = false;
    vekPlatform::LocalTime clock{};
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void Reset() { state() = State{}; }

void FailBlockAllocation(uint32_t nth) {
    state().failBlockAt = nth == 0 ? 0 : state().blockCount + nth;
}

void FailBlockAllocationsOfSize(uint32_t size) {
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

bool FixedClock(vekPlatform::LocalTime* time) {
    if (!state().clockFixed) return false;
    *time = state().clock;
    return true;
}

}  // namespace vekPlatformFaults
