// The Win32 side of the platform seam: the same calls the host's own SDK
// build makes.
//
// The calls a test build may watch are defined in vekPlatformOs and named
// vekPlatform by a front (vekPlatformOs.h); the rest are defined here
// directly.
#ifndef WIN32_LEAN_AND_MEAN
#  define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#  define NOMINMAX
#endif
#include <windows.h>

#include <stdlib.h>

#include "vekPlatform.h"
#include "vekPlatformOs.h"

namespace {

HANDLE HandleOf(vekPlatform::File file) { return reinterpret_cast<HANDLE>(file); }

vekPlatform::File FileOf(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? vekPlatform::kNoFile
                                          : reinterpret_cast<vekPlatform::File>(handle);
}

// Others may read and write the file meanwhile, as a C runtime stream lets them.
const DWORD kShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;

}  // namespace

namespace vekPlatformOs {

void* AllocBlock(uint32_t size) {
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);  // 0x42
    if (handle == nullptr) return nullptr;
    void* block = GlobalLock(handle);
    if (block == nullptr) GlobalFree(handle);
    return block;
}

void FreeBlock(void* block) {
    if (block == nullptr) return;
    HGLOBAL handle = GlobalHandle(block);
    if (handle == nullptr) return;
    GlobalUnlock(handle);
    GlobalFree(handle);
}

void* HeapAlloc(size_t size) { return malloc(size); }

vekPlatform::LocalTime Now() {
    vekPlatform::LocalTime now{};
    SYSTEMTIME parts{};
    GetLocalTime(&parts);
    now.year = parts.wYear;
    now.month = parts.wMonth;
    now.day = parts.wDay;
    now.hour = parts.wHour;
    now.minute = parts.wMinute;
    now.second = parts.wSecond;
    return now;
}

vekPlatform::File OpenForReading(const char* path) {
    HANDLE handle = CreateFileA(path, GENERIC_READ, kShareReadWrite, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return vekPlatform::kNoFile;
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return vekPlatform::kNoFile;
    }
    return FileOf(handle);
}

vekPlatform::File OpenForOverwrite(const char* path, uint32_t /*createMode*/, bool* created) {
    *created = false;
    if (path == nullptr || path[0] == '\0') return vekPlatform::kNoFile;
    // OPEN_ALWAYS writes into the file that is there, so its attributes,
    // security descriptor, streams and hard links stay; a folder, or a file
    // with the read-only attribute, refuses GENERIC_WRITE as fopen finds.
    HANDLE handle = CreateFileA(path, GENERIC_WRITE, kShareReadWrite, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return vekPlatform::kNoFile;
    *created = GetLastError() != ERROR_ALREADY_EXISTS;
    // Asked again of the open file: a process with the rights to write any
    // file (wine run as root among them) gets past the attribute.
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileType(handle) == FILE_TYPE_DISK &&
        (!GetFileInformationByHandle(handle, &information) ||
         (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)) {
        CloseHandle(handle);
        return vekPlatform::kNoFile;
    }
    return FileOf(handle);
}

}  // namespace vekPlatformOs

namespace vekPlatform {

void HeapFree(void* block) { free(block); }

bool PathExists(const char* path) {
    return path != nullptr && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

File CreateExclusive(const char* path, CreateResult* result) {
    HANDLE handle = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        *result = CreateResult::kCreated;
        return FileOf(handle);
    }
    switch (GetLastError()) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: *result = CreateResult::kNameTaken; break;
        case ERROR_ACCESS_DENIED:
            // A folder of that name answers so too.
            *result = GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES ? CreateResult::kNameTaken
                                                                           : CreateResult::kNotAllowed;
            break;
        case ERROR_WRITE_PROTECT:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_INVALID_NAME:
        case ERROR_PATH_NOT_FOUND: *result = CreateResult::kNotAllowed; break;
        default: *result = CreateResult::kFailed; break;
    }
    return kNoFile;
}

int64_t RegularFileSize(File file) {
    if (GetFileType(HandleOf(file)) != FILE_TYPE_DISK) return -1;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(HandleOf(file), &size)) return -1;
    return static_cast<int64_t>(size.QuadPart);
}

uint32_t PermissionBits(File /*file*/) { return 0; }

int32_t Read(File file, void* buffer, uint32_t size) {
    DWORD got = 0;
    if (!ReadFile(HandleOf(file), buffer, size, &got, nullptr)) return -1;
    return static_cast<int32_t>(got);
}

bool WriteAll(File file, const void* bytes, uint32_t size) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        DWORD put = 0;
        if (!WriteFile(HandleOf(file), next, size, &put, nullptr) || put == 0) return false;
        next += put;
        size -= put;
    }
    return true;
}

bool Empty(File file) { return Rewind(file) && SetEndOfFile(HandleOf(file)) != 0; }

bool Rewind(File file) {
    return SetFilePointer(HandleOf(file), 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER;
}

bool Close(File file) { return file == kNoFile || CloseHandle(HandleOf(file)) != 0; }

void RemoveFile(const char* path) { DeleteFileA(path); }

const char* TextLineBreak() { return "\r\n"; }

}  // namespace vekPlatform
