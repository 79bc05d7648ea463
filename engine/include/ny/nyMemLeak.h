// nyMemLeak.h - what the stand-in leak tracker (nyMemLeak) knows. Which of
// it is a fault, and how that is worded, is the driver's EngineVerdict.
#ifndef NY_MEMLEAK_H
#define NY_MEMLEAK_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vekAbi.h"

namespace nyMemLeak {

struct Block {
    void* address;
    const char* sourceFile;  // the pointer the plug-in passed, not a copy
    int sourceLine;
};

struct Failure {
    uint32_t size;
    const char* sourceFile;
    int sourceLine;
};

// Blocks reported by vekMemLeak_Alloc and not yet freed, in allocation order.
VEK_ENGINE_API std::vector<Block> LiveBlocks();
VEK_ENGINE_API std::size_t LiveCount();
// vekMemLeak_Free of a block that is unknown or already freed.
VEK_ENGINE_API const std::vector<void*>& BadFrees();
// vekMemLeak_Alloc of an address that is already live.
VEK_ENGINE_API const std::vector<void*>& DuplicateAllocs();
VEK_ENGINE_API const std::vector<Failure>& Failures();
VEK_ENGINE_API std::size_t AllocCount();
VEK_ENGINE_API std::size_t FreeCount();

// Forgets everything.
VEK_ENGINE_API void Reset();

}  // namespace nyMemLeak

#endif  // NY_MEMLEAK_H
