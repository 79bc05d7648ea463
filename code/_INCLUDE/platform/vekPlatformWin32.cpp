// The Win32 side of the platform seam: the same calls the host's own SDK
// build makes.
//
// The calls a test build may watch are defined in vekPlatformOs and named
// vekPlatform by a front (vekPlatformOs.h); the rest are defined here
// directly.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <stdlib.h>
#include <string.h>

#include "vekPlatform.h"
#include "vekPlatformLastFailure.h"
#include "vekPlatformOs.h"

namespace {

HANDLE HandleOf(vekPlatform::File file) { return reinterpret_cast<HANDLE>(file); }

vekPlatform::File FileOf(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? vekPlatform::kNoFile
                                          : reinterpret_cast<vekPlatform::File>(handle);
}

// Others may read and write the file meanwhile, as a C runtime stream lets
// them, and a save of another process may give its name to a new file.
const DWORD kShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

vekPlatform::LastFailure<DWORD> last = {0, nullptr};
char lastErrorText[256];

// Keeps GetLastError as the last failure's reason; answers what the caller
// returns.
template <typename T>
T Failed(T result) {
    return last.Failed(GetLastError(), result);
}

template <typename T>
T FailedWith(DWORD error, T result) {
    return last.Failed(error, result);
}

template <typename T>
T Refused(const char* why, T result) {
    return last.Refused(why, result);
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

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
    if (handle == INVALID_HANDLE_VALUE) return Failed(vekPlatform::kNoFile);
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        Refused("not a regular file", 0);
        CloseHandle(handle);
        return vekPlatform::kNoFile;
    }
    return FileOf(handle);
}

vekPlatform::File OpenForOverwrite(const char* path, bool create, uint32_t /*createMode*/,
                                   bool* created) {
    *created = false;
    if (path == nullptr || path[0] == '\0') {
        return FailedWith(ERROR_PATH_NOT_FOUND, vekPlatform::kNoFile);
    }
    // Opening the file that is there writes into it, so its attributes,
    // security descriptor, streams and hard links stay; a folder, or a file
    // with the read-only attribute, refuses GENERIC_WRITE as fopen finds.
    HANDLE handle =
        CreateFileA(path, GENERIC_WRITE, kShareReadWrite, nullptr,
                    create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return Failed(vekPlatform::kNoFile);
    *created = create && GetLastError() != ERROR_ALREADY_EXISTS;
    const DWORD type = GetFileType(handle);
    if (type == FILE_TYPE_PIPE) {
        Refused("a pipe, not a file that takes a whole text", 0);
        CloseHandle(handle);
        return vekPlatform::kNoFile;
    }
    // Asked again of the open file: a process with the rights to write any
    // file (wine run as root among them) gets past the attribute.
    BY_HANDLE_FILE_INFORMATION information;
    if (type == FILE_TYPE_DISK) {
        if (!GetFileInformationByHandle(handle, &information)) {
            Failed(0);
            CloseHandle(handle);
            return vekPlatform::kNoFile;
        }
        if ((information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
            FailedWith(ERROR_ACCESS_DENIED, 0);
            CloseHandle(handle);
            return vekPlatform::kNoFile;
        }
    }
    return FileOf(handle);
}

}  // namespace vekPlatformOs

namespace vekPlatform {

void HeapFree(void* block) { free(block); }

bool PathExists(const char* path) {
    return path != nullptr &&
           (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES || Failed(false));
}

File CreateExclusive(const char* path, uint32_t /*mode*/, CreateResult* result) {
    // Shared with nobody while it is open: a save of another process sees
    // it is in use before it looks at its lock.
    HANDLE handle = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        *result = CreateResult::kCreated;
        return FileOf(handle);
    }
    const DWORD error = GetLastError();
    switch (error) {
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
    return FailedWith(error, kNoFile);
}

bool FinalName(const char* path, char* name, size_t size) {
    // Links (reparse points) are written through in place, not resolved.
    const size_t length = strlen(path);
    if (length >= size) {
        return FailedWith(ERROR_FILENAME_EXCED_RANGE, false);
    }
    memcpy(name, path, length + 1);
    return true;
}

bool Lock(File file, bool wait) {
    // One byte far past any text, so the lock never refuses a read or a write.
    OVERLAPPED where{};
    where.Offset = 0xFFFFFFFEu;
    where.OffsetHigh = 0x7FFFFFFFu;
    const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    return LockFileEx(HandleOf(file), flags, 0, 1, 0, &where) != 0 || Failed(false);
}

bool IsNamed(File file, const char* path) {
    HANDLE named = CreateFileA(path, 0, kShareReadWrite, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (named == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION open, byName;
    const bool same = GetFileInformationByHandle(HandleOf(file), &open) &&
                      GetFileInformationByHandle(named, &byName) && SameFile(open, byName);
    CloseHandle(named);
    return same;
}

bool ReplaceableByRename(File file) {
    BY_HANDLE_FILE_INFORMATION information;
    return GetFileType(HandleOf(file)) == FILE_TYPE_DISK &&
           GetFileInformationByHandle(HandleOf(file), &information) &&
           information.nNumberOfLinks == 1 &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

bool TakeLikeness(File /*replacement*/, File /*target*/) { return true; }

bool FlushToDisk(File file) { return FlushFileBuffers(HandleOf(file)) != 0 || Failed(false); }

bool ReplaceWith(File* replacement, const char* replacementName, File* targetFile,
                 const char* target, bool targetExists) {
    // Windows renames only names that no handle holds without sharing.
    Close(*replacement);
    Close(*targetFile);
    *replacement = kNoFile;
    *targetFile = kNoFile;
    bool replaced = false;
    if (targetExists) {
        // ReplaceFileA keeps the replaced file's security, streams and
        // times; its attributes are given back where they did not stay.
        const DWORD attributes = GetFileAttributesA(target);
        replaced = ReplaceFileA(target, replacementName, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                nullptr, nullptr) != 0;
        if (replaced && attributes != INVALID_FILE_ATTRIBUTES &&
            GetFileAttributesA(target) != attributes)
            SetFileAttributesA(target, attributes);
    } else {
        replaced = MoveFileExA(replacementName, target,
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    }
    // The replacement keeps its name, for the caller to write the target in
    // place or remove it.
    return replaced || Failed(false);
}

bool RenameRefusedHere() {
    if (last.refusal != nullptr) return false;
    switch (last.code) {
    case ERROR_NOT_SAME_DEVICE:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return true;
    default: return false;
    }
}

bool SetSize(File file, int64_t size) {
    LARGE_INTEGER at;
    at.QuadPart = size;
    return (SetFilePointerEx(HandleOf(file), at, nullptr, FILE_BEGIN) != 0 &&
            SetEndOfFile(HandleOf(file)) != 0) ||
           Failed(false);
}

bool Reserve(File file, int64_t size, bool* reserved) {
    // Setting the end of file takes the room at once, or fails for want of it.
    *reserved = true;
    LARGE_INTEGER current;
    if (!GetFileSizeEx(HandleOf(file), &current)) return Failed(false);
    if (size <= current.QuadPart) return true;
    if (SetSize(file, size)) return true;
    *reserved = false;
    return false;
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
    if (!ReadFile(HandleOf(file), buffer, size, &got, nullptr)) return Failed(-1);
    return static_cast<int32_t>(got);
}

bool WriteAll(File file, const void* bytes, uint32_t size) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        DWORD put = 0;
        if (!WriteFile(HandleOf(file), next, size, &put, nullptr)) return Failed(false);
        if (put == 0) return FailedWith(ERROR_DISK_FULL, false);
        next += put;
        size -= put;
    }
    return true;
}

bool Empty(File file) {
    return Rewind(file) && (SetEndOfFile(HandleOf(file)) != 0 || Failed(false));
}

bool Rewind(File file) {
    return SetFilePointer(HandleOf(file), 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER ||
           Failed(false);
}

bool Close(File file) {
    return file == kNoFile || CloseHandle(HandleOf(file)) != 0 || Failed(false);
}

void RemoveFile(const char* path) { DeleteFileA(path); }

void RemoveOpenFile(File* file, const char* path) {
    // An open file keeps its name here; a side file is shared with nobody,
    // so no other save opens it between the two.
    Close(*file);
    *file = kNoFile;
    DeleteFileA(path);
}

const char* LastErrorText() {
    if (last.refusal != nullptr) return last.refusal;
    if (last.code == 0) return "";
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       last.code, 0, lastErrorText, sizeof lastErrorText, nullptr);
    if (length == 0) {
        // No text for it: its number, as the system gives it.
        static const char kDigits[] = "0123456789";
        char digits[16];
        int count = 0;
        for (DWORD rest = last.code; rest != 0 && count < 15; rest /= 10)
            digits[count++] = kDigits[rest % 10];
        const char prefix[] = "system error ";
        memcpy(lastErrorText, prefix, sizeof prefix - 1);
        int at = sizeof prefix - 1;
        while (count > 0) lastErrorText[at++] = digits[--count];
        lastErrorText[at] = '\0';
        return lastErrorText;
    }
    // Without the line break and the full stop the message ends with.
    DWORD end = length;
    while (end > 0 && (lastErrorText[end - 1] == '\r' || lastErrorText[end - 1] == '\n' ||
                       lastErrorText[end - 1] == ' ' || lastErrorText[end - 1] == '.'))
        --end;
    lastErrorText[end] = '\0';
    return lastErrorText;
}

void Refuse(const char* why) { Refused(why, 0); }

void HandBackLastError() {
    SetLastError(last.refusal != nullptr || last.code == 0 ? ERROR_INVALID_PARAMETER : last.code);
}

const char* TextLineBreak() { return "\r\n"; }

}  // namespace vekPlatform
