// A DLL that makes each call the Win32 watch records, as a plug-in would:
// through its own import address table, the C runtime's functions with
// __cdecl and kernel32's with WINAPI, so a recorder of the wrong calling
// convention leaves the probe's stack unbalanced.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#define PROBE extern "C" __declspec(dllexport)

PROBE void* ProbeMalloc(size_t size) { return malloc(size); }
PROBE void* ProbeCalloc(size_t count, size_t size) { return calloc(count, size); }
PROBE void* ProbeRealloc(void* block, size_t size) { return realloc(block, size); }
PROBE void* ProbeStrdup(const char* text) { return _strdup(text); }
PROBE void ProbeFree(void* block) { free(block); }
PROBE void ProbeFreeStack() {
    char local[16];
    void* volatile block = local;
    free(block);
}
// The block's address, as the SDK's tracked blocks are used.
PROBE void* ProbeGlobalAlloc(UINT flags, SIZE_T size) {
    HGLOBAL handle = GlobalAlloc(flags, size);
    void* block = handle != nullptr ? GlobalLock(handle) : nullptr;
    if (handle != nullptr) GlobalUnlock(handle);
    return block;
}
PROBE int ProbeGlobalFree(void* block) {
    HGLOBAL handle = GlobalHandle(block);
    if (handle == nullptr) return 0;
    return GlobalFree(handle) == nullptr;
}

PROBE int ProbeFopen(const char* path, const char* mode) {
    FILE* file = fopen(path, mode);
    if (file == nullptr) return 0;
    fclose(file);
    return 1;
}
PROBE int ProbeOpen(const char* path, int flags) {
    const int file = _open(path, flags, _S_IREAD | _S_IWRITE);
    if (file >= 0) _close(file);
    return file >= 0;
}
PROBE int ProbeRename(const char* from, const char* to) { return rename(from, to); }
PROBE int ProbeRemove(const char* path) { return remove(path); }
PROBE int ProbeAccess(const char* path) { return _access(path, 0); }

// 1 when the file could be opened so, with the last error it left.
PROBE int ProbeCreateFileA(const char* path, DWORD access, DWORD disposition, DWORD* error) {
    HANDLE file = CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    *error = GetLastError();
    if (file == INVALID_HANDLE_VALUE) return 0;
    CloseHandle(file);
    return 1;
}
PROBE int ProbeCreateFileW(const wchar_t* path, DWORD access, DWORD disposition) {
    HANDLE file = CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    CloseHandle(file);
    return 1;
}
PROBE int ProbeCopyFileA(const char* from, const char* to) {
    return CopyFileA(from, to, FALSE) != 0;
}
PROBE int ProbeMoveFileExA(const char* from, const char* to) {
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
}
PROBE int ProbeSetFileAttributesA(const char* path) {
    return SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL) != 0;
}
PROBE DWORD ProbeGetFileAttributesA(const char* path) { return GetFileAttributesA(path); }
PROBE int ProbeDeleteFileA(const char* path) { return DeleteFileA(path) != 0; }

// The clock's fields as one number, YYYYMMDDhhmmss.
long long Packed(const SYSTEMTIME& t) {
    return ((((t.wYear * 100LL + t.wMonth) * 100 + t.wDay) * 100 + t.wHour) * 100 + t.wMinute) *
               100 +
           t.wSecond;
}
PROBE long long ProbeGetLocalTime() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return Packed(now);
}
PROBE long long ProbeGetSystemTime() {
    SYSTEMTIME now;
    GetSystemTime(&now);
    return Packed(now);
}
// Seconds since 1970.
PROBE long long ProbeGetSystemTimeAsFileTime() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const unsigned long long ticks =
        (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return static_cast<long long>(ticks / 10000000ULL) - 11644473600LL;
}
PROBE long long ProbeTime() { return static_cast<long long>(time(nullptr)); }
PROBE int ProbeLocalMonth() {
    const time_t now = 0;
    return localtime(&now)->tm_mon + 1;
}
