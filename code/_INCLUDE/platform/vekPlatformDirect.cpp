// The front of the plug-in that ships: the platform side's calls, unwatched.
// Test builds link vekPlatformFaults.cpp in its place.
#include "vekPlatformOs.h"

namespace vekPlatform {

void* AllocBlock(uint32_t size) { return vekPlatformOs::AllocBlock(size); }
void FreeBlock(void* block) { vekPlatformOs::FreeBlock(block); }
void* HeapAlloc(size_t size) { return vekPlatformOs::HeapAlloc(size); }
LocalTime Now() { return vekPlatformOs::Now(); }
File OpenForReading(const char* path) { return vekPlatformOs::OpenForReading(path); }
File OpenForOverwrite(const char* path, bool create, uint32_t createMode, bool* created) {
    return vekPlatformOs::OpenForOverwrite(path, create, createMode, created);
}

}  // namespace vekPlatform
