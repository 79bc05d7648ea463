// The Win32 side of the platform seam: the same calls the host's own SDK
// build makes, each behind the fault injection the POSIX side consults.
#ifndef WIN32_LEAN_AND_MEAN
#  define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#  define NOMINMAX
#endif
#include <windows.h>

#include <stdlib.h>

#include "vekPlatform.h"
#include "vekPlatformFaults.h"

namespace vekPlatform {

void* AllocBlock(uint32_t size) {
    if (vekPlatformFaults::ShouldRefuseBlock(size)) return nullptr;
    HGLOBAL handle = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);  // 0x42
    if (handle == nullptr) return nullptr;
    void* block = ::GlobalLock(handle);
    if (block == nullptr) ::GlobalFree(handle);
    return block;
}

void FreeBlock(void* block) {
    if (block == nullptr) return;
    HGLOBAL handle = ::GlobalHandle(block);
    if (handle == nullptr) return;
    ::GlobalUnlock(handle);
    ::GlobalFree(handle);
}

void* HeapAlloc(size_t size) {
    if (vekPlatformFaults::ShouldRefuseHeap()) return nullptr;
    return malloc(size);
}

void HeapFree(void* block) { free(block); }

bool PathExists(const char* path) {
    return path != nullptr && ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

bool CanReplace(const char* path) {
    if (path == nullptr || path[0] == '\0') return false;
    const DWORD attributes = ::GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Absent, as the POSIX side's ENOENT: the name or a folder on its way.
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    return (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

LocalTime Now() {
    LocalTime now{};
    if (vekPlatformFaults::FixedClock(&now)) return now;
    SYSTEMTIME parts{};
    ::GetLocalTime(&parts);
    now.year = parts.wYear;
    now.month = parts.wMonth;
    now.day = parts.wDay;
    now.hour = parts.wHour;
    now.minute = parts.wMinute;
    now.second = parts.wSecond;
    return now;
}

bool CopyReplacing(const char* from, const char* to) {
    return ::CopyFileA(from, to, FALSE) != 0;
}

bool RenameReplacing(const char* from, const char* to) {
    return ::MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
}

void RemoveFile(const char* path) { ::DeleteFileA(path); }

}  // namespace vekPlatform
