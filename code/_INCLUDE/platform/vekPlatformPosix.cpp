// The POSIX side of the platform seam.
//
// The calls a test build may watch are defined in vekPlatformOs and named
// vekPlatform by a front (vekPlatformOs.h); the rest are defined here
// directly.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "vekPlatform.h"
#include "vekPlatformLastFailure.h"
#include "vekPlatformOs.h"

namespace {

vekPlatform::LastFailure<int> last = {0, nullptr};

// Keeps errno as the last failure's reason; answers what the caller returns.
template <typename T>
T Failed(T result) {
    return last.Failed(errno, result);
}

template <typename T>
T Refused(const char* why, T result) {
    return last.Refused(why, result);
}

// Opened without waiting (a FIFO without a reader would block in open), then
// made blocking again for the reads and writes.
int OpenNow(const char* path, int flags, mode_t mode = 0) {
    const int file = open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (file < 0) return Failed(-1);
    const int status = fcntl(file, F_GETFL);
    if (status < 0 || fcntl(file, F_SETFL, status & ~O_NONBLOCK) != 0) {
        Failed(0);
        close(file);
        return -1;
    }
    return file;
}

}  // namespace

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
    const int file = OpenNow(path, O_RDONLY);
    if (file < 0) return vekPlatform::kNoFile;
    struct stat info;
    if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fstat(file, &info) != 0) {
            Failed(0);
        } else if (S_ISDIR(info.st_mode)) {
            errno = EISDIR;
            Failed(0);
        } else {
            Refused("not a regular file", 0);
        }
        close(file);
        return vekPlatform::kNoFile;
    }
    return file;
}

vekPlatform::File OpenForOverwrite(const char* path, bool create, uint32_t createMode,
                                   bool* created) {
    *created = false;
    if (path == nullptr || path[0] == '\0') {
        errno = ENOENT;
        return Failed(vekPlatform::kNoFile);
    }
    // Whether a name is there at all, link or not: a dangling link is
    // followed and the file it names is made, but never counted as made
    // here, so a failure does not take the link away.
    struct stat named;
    const bool nameFree = lstat(path, &named) != 0 && errno == ENOENT;
    int file = OpenNow(path, O_WRONLY);
    if (file < 0 && errno == ENOENT && create) {
        // Without O_EXCL, which a dangling link would refuse: fopen follows it.
        file = OpenNow(path, O_WRONLY | O_CREAT, static_cast<mode_t>(createMode & 0777));
        *created = file >= 0 && nameFree;
    }
    if (file < 0) return vekPlatform::kNoFile;
    struct stat info;
    if (fstat(file, &info) != 0) {
        Failed(0);
        close(file);
        return vekPlatform::kNoFile;
    }
    if (S_ISREG(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        // No write permission bit: read-only for everyone, as a file with
        // the Win32 read-only attribute is; open() alone would let root write it.
        errno = EACCES;
        Failed(0);
        close(file);
        return vekPlatform::kNoFile;
    }
    if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) {
        Refused("a FIFO or socket, not a file that takes a whole text", 0);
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
    return path != nullptr && (stat(path, &info) == 0 || Failed(false));
}

File CreateExclusive(const char* path, uint32_t mode, CreateResult* result) {
    const int file = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC,
                          static_cast<mode_t>(mode & 0777));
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
    return Failed(kNoFile);
}

bool FinalName(const char* path, char* name, size_t size) {
    const size_t length = strlen(path);
    if (length >= size) {
        errno = ENAMETOOLONG;
        return Failed(false);
    }
    memcpy(name, path, length + 1);
    // As many links as the system follows in one lookup of a name.
    for (int links = 0; links < 40; ++links) {
        struct stat info;
        if (lstat(name, &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        char link[1024];
        const ssize_t got = readlink(name, link, sizeof link);
        if (got < 0) return Failed(false);
        if (static_cast<size_t>(got) >= sizeof link) {
            errno = ENAMETOOLONG;
            return Failed(false);
        }
        // A relative link is read from the folder that holds it.
        const char* slash = strrchr(name, '/');
        const size_t folder =
            link[0] == '/' || slash == nullptr ? 0 : static_cast<size_t>(slash - name) + 1;
        if (folder + static_cast<size_t>(got) >= size) {
            errno = ENAMETOOLONG;
            return Failed(false);
        }
        memcpy(name + folder, link, static_cast<size_t>(got));
        name[folder + static_cast<size_t>(got)] = '\0';
    }
    errno = ELOOP;
    return Failed(false);
}

bool Lock(File file, bool wait) {
    for (;;) {
        if (flock(static_cast<int>(file), LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return true;
        if (errno != EINTR) return Failed(false);
    }
}

bool IsNamed(File file, const char* path) {
    struct stat open, named;
    return fstat(static_cast<int>(file), &open) == 0 && stat(path, &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool ReplaceableByRename(File file) {
    struct stat info;
    return fstat(static_cast<int>(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
}

bool TakeLikeness(File replacement, File target) {
    struct stat info;
    if (fstat(static_cast<int>(target), &info) != 0) return Failed(false);
    const int file = static_cast<int>(replacement);
    if ((info.st_uid != geteuid() || info.st_gid != getegid()) &&
        fchown(file, info.st_uid, info.st_gid) != 0)
        return Failed(false);
    // After the owner: a change of owner clears the set-user and set-group bits.
    if (fchmod(file, info.st_mode & 07777) != 0) return Failed(false);
    return true;
}

bool FlushToDisk(File file) { return fsync(static_cast<int>(file)) == 0 || Failed(false); }

bool ReplaceWith(File* replacement, const char* replacementName, File* targetFile,
                 const char* target, bool /*targetExists*/) {
    // Both stay open, and locked, until the new text has the name; after a
    // refusal too, for the caller to write the target in place.
    if (rename(replacementName, target) != 0) return Failed(false);
    Close(*replacement);
    Close(*targetFile);
    *replacement = kNoFile;
    *targetFile = kNoFile;
    // The new name is on the disk once its folder is.
    char folder[1024];
    const char* slash = strrchr(target, '/');
    const size_t length = slash == nullptr ? 0 : static_cast<size_t>(slash - target);
    if (length >= sizeof folder) return true;
    if (slash == nullptr) {
        folder[0] = '.';
        folder[1] = '\0';
    } else if (length == 0) {
        folder[0] = '/';
        folder[1] = '\0';
    } else {
        memcpy(folder, target, length);
        folder[length] = '\0';
    }
    const int handle = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle >= 0) {
        fsync(handle);
        close(handle);
    }
    return true;
}

bool RenameRefusedHere() {
    return last.refusal == nullptr && (last.code == EBUSY || last.code == EXDEV);
}

bool Reserve(File file, int64_t size, bool* reserved) {
    *reserved = false;
    if (size <= 0) return true;
    for (;;) {
        if (fallocate(static_cast<int>(file), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) ==
            0) {
            *reserved = true;
            return true;
        }
        if (errno == EINTR) continue;
        // A file system that sets no room aside: the caller keeps the text instead.
        if (errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL || errno == ENODEV)
            return true;
        return Failed(false);
    }
}

bool SetSize(File file, int64_t size) {
    return ftruncate(static_cast<int>(file), static_cast<off_t>(size)) == 0 || Failed(false);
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
        if (errno != EINTR) return Failed(-1);
    }
}

bool WriteAll(File file, const void* bytes, uint32_t size) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t put = write(static_cast<int>(file), next, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            return Failed(false);
        }
        next += put;
        size -= static_cast<uint32_t>(put);
    }
    return true;
}

bool Empty(File file) {
    return (ftruncate(static_cast<int>(file), 0) == 0 || Failed(false)) && Rewind(file);
}

bool Rewind(File file) { return lseek(static_cast<int>(file), 0, SEEK_SET) == 0 || Failed(false); }

bool Close(File file) {
    return file == kNoFile || close(static_cast<int>(file)) == 0 || Failed(false);
}

void RemoveFile(const char* path) { unlink(path); }

void RemoveOpenFile(File* file, const char* path) {
    unlink(path);
    Close(*file);
    *file = kNoFile;
}

const char* LastErrorText() {
    if (last.refusal != nullptr) return last.refusal;
    return last.code == 0 ? "" : strerror(last.code);
}

void Refuse(const char* why) { Refused(why, 0); }

void HandBackLastError() { errno = last.refusal != nullptr || last.code == 0 ? EINVAL : last.code; }

const char* TextLineBreak() { return "\n"; }

}  // namespace vekPlatform
