// vekPlatformOs.h - the platform side's own form of the calls a test build
// may refuse or watch. Each does what its vekPlatform namesake says; the
// fronts (vekPlatformDirect.cpp, vekPlatformFaults.cpp) give them that name.
#ifndef VEK_PLATFORM_OS_H
#define VEK_PLATFORM_OS_H

#include "vekPlatform.h"

namespace vekPlatformOs {

void* AllocBlock(uint32_t size);
void FreeBlock(void* block);
void* HeapAlloc(size_t size);
vekPlatform::LocalTime Now();
vekPlatform::File OpenForReading(const char* path);
vekPlatform::File OpenForOverwrite(const char* path, bool create, uint32_t createMode,
                                   bool* created);

}  // namespace vekPlatformOs

#endif  // VEK_PLATFORM_OS_H
