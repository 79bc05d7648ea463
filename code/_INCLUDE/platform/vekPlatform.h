// vekPlatform.h - the one seam between the SDK and the operating system.
//
// Two sides implement it, chosen at build time: vekPlatformPosix.cpp and
// vekPlatformWin32.cpp. Both consult vekPlatformFaults.cpp first, so tests
// can refuse an allocation and fix the clock on either side.
#ifndef VEK_PLATFORM_H
#define VEK_PLATFORM_H

#include <stddef.h>
#include <stdint.h>

namespace vekPlatform {

// Zero-filled block at an address fixed until FreeBlock; null when refused.
// Win32: GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT) then GlobalLock.
void* AllocBlock(uint32_t size);
// Win32: GlobalHandle, GlobalUnlock, GlobalFree. Null is ignored.
void FreeBlock(void* block);

// Ordinary heap, for parameter records; null when refused.
void* HeapAlloc(size_t size);
void HeapFree(void* block);

// True when a file or folder of that name exists (GetFileAttributesA).
bool PathExists(const char* path);
// True when path names nothing, or names a file this process may overwrite
// that is not read-only (POSIX: no write permission bit at all), whoever
// runs the process.
bool CanReplace(const char* path);

struct LocalTime {
    int year;
    int month;  // 1 to 12
    int day;
    int hour;   // 0 to 23
    int minute;
    int second;
};
// The local date and time (GetLocalTime), or the fixed clock when set.
LocalTime Now();

// Copies from to to, replacing an existing to (CopyFileA, fail-if-exists false).
bool CopyReplacing(const char* from, const char* to);
// Renames from to to, replacing an existing to.
bool RenameReplacing(const char* from, const char* to);
// Removes a file; failures are ignored.
void RemoveFile(const char* path);

}  // namespace vekPlatform

#endif  // VEK_PLATFORM_H
