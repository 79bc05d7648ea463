// Tracked memory: platform blocks, every one reported to the leak tracker.
#include "platform/vekPlatform.h"
#include "vekQModule.h"

void* TrackedAlloc(uint32_t size, const char* sourceFile, int sourceLine) {
    if (size == 0) return nullptr;
    void* block = vekPlatform::AllocBlock(size);
    if (block == nullptr) {
        vekMemLeak_AllocFailed(size, sourceFile, sourceLine);
        return nullptr;
    }
    vekMemLeak_Alloc(block, sourceFile, sourceLine);
    return block;
}

void TrackedFree(void* block) {
    if (block == nullptr) return;
    // The tracker hears of the release while the block still exists.
    vekMemLeak_Free(block);
    vekPlatform::FreeBlock(block);
}

void TrackedFree(void* block, const char* /*sourceFile*/, int /*sourceLine*/) {
    TrackedFree(block);
}
