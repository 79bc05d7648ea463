// The POSIX side of the platform seam.
//
// The calls a test build may watch are defined in vekPlatformOs and named
// vekPlatform by a front (vekPlatformOs.h); the rest are defined here
// directly.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "vekPlatform.h"
#include "vekPlatformOs.h"

namespace vekPlatformOs {

void* AllocBlock(uint32_t size) { return calloc(1, size); }

void FreeBlock(void* block) { free(block); }

void* HeapAlloc(size_t size) { return malloc(size); }

vekPlatform::LocalTime Now() {
    vekPlatform::LocalTime now{};
    const time_t seconds = time(nullptr);
    struct tm parts {};
    localtime_r(&seconds, &parts);
    now.year = parts.tm_year + 1900;
    now.month = parts.tm_mon + 1;
    now.day = parts.tm_mday;
    now.hour = parts.tm_hour;
    now.minute = parts.tm_min;
    now.second = parts.tm_sec;
    return now;
}

vekPlatform::File OpenForReading(const char* path) {
    const int file = open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (file < 0) return vekPlatform::kNoFile;
    struct stat info;
    if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(file);
        return vekPlatform::kNoFile;
    }
    return file;
}

vekPlatform::File OpenForOverwrite(const char* path, uint32_t createMode, bool* created) {
    *created = false;
    if (path == nullptr || path[0] == '\0') return vekPlatform::kNoFile;
    // Whether a name is there at all, link or not: a dangling link is
    // followed and the file it names is made, but never counted as made
    // here, so a failure does not take the link away.
    struct stat named;
    const bool nameFree = lstat(path, &named) != 0 && errno == ENOENT;
    int file = open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (file < 0 && errno == ENOENT) {
        // Without O_EXCL, which a dangling link would refuse: fopen follows it.
        file = open(path, O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC,
                    static_cast<mode_t>(createMode & 0777));
        *created = file >= 0 && nameFree;
    }
    if (file < 0) return vekPlatform::kNoFile;
    struct stat info;
    // A regular file with no write permission bit is read-only for
    // everyone, as a file with the Win32 read-only attribute is: open()
    // alone would let root write it.
    const bool refused = fstat(file, &info) != 0 ||
                         (S_ISREG(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0);
    if (refused) {
        close(file);
        return vekPlatform::kNoFile;
    }
    return file;
}

}  // namespace vekPlatformOs

namespace vekPlatform {

void HeapFree(void* block) { free(block); }

bool PathExists(const char* path) {
    struct stat info;
    return path != nullptr && stat(path, &info) == 0;
}

File CreateExclusive(const char* path, CreateResult* result) {
    const int file = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
    if (file >= 0) {
        *result = CreateResult::kCreated;
        return file;
    }
    switch (errno) {
        case EEXIST: *result = CreateResult::kNameTaken; break;
        case EACCES:
        case EPERM:
        case EROFS:
        case ENAMETOOLONG: *result = CreateResult::kNotAllowed; break;
        default: *result = CreateResult::kFailed; break;
    }
    return kNoFile;
}

int64_t RegularFileSize(File file) {
    struct stat info;
    if (fstat(static_cast<int>(file), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<int64_t>(info.st_size);
}

uint32_t PermissionBits(File file) {
    struct stat info;
    if (fstat(static_cast<int>(file), &info) != 0) return 0;
    return static_cast<uint32_t>(info.st_mode & 0777);
}

int32_t Read(File file, void* buffer, uint32_t size) {
    for (;;) {
        const ssize_t got = read(static_cast<int>(file), buffer, size);
        if (got >= 0) return static_cast<int32_t>(got);
        if (errno != EINTR) return -1;
    }
}

bool WriteAll(File file, const void* bytes, uint32_t size) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t put = write(static_cast<int>(file), next, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        next += put;
        size -= static_cast<uint32_t>(put);
    }
    return true;
}

bool Empty(File file) { return ftruncate(static_cast<int>(file), 0) == 0 && Rewind(file); }

bool Rewind(File file) { return lseek(static_cast<int>(file), 0, SEEK_SET) == 0; }

bool Close(File file) { return file == kNoFile || close(static_cast<int>(file)) == 0; }

void RemoveFile(const char* path) { unlink(path); }

const char* TextLineBreak() { return "\n"; }

}  // namespace vekPlatform
