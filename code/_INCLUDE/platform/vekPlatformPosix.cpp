// The POSIX side of the platform seam.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "vekPlatform.h"
#include "vekPlatformFaults.h"

namespace vekPlatform {

void* AllocBlock(uint32_t size) {
    if (vekPlatformFaults::ShouldRefuseBlock(size)) return nullptr;
    return std::calloc(1, size);
}

void FreeBlock(void* block) { std::free(block); }

void* HeapAlloc(std::size_t size) {
    if (vekPlatformFaults::ShouldRefuseHeap()) return nullptr;
    return std::malloc(size);
}

void HeapFree(void* block) { std::free(block); }

bool PathExists(const char* path) {
    struct stat info;
    return path != nullptr && ::stat(path, &info) == 0;
}

bool CanReplace(const char* path) {
    if (path == nullptr || path[0] == '\0') return false;
    struct stat info;
    if (::stat(path, &info) != 0) return errno == ENOENT;
    // A file with no write permission bit is read-only for everyone, as a
    // file with the Win32 read-only attribute is: access() alone would let
    // root replace it.
    const bool readOnly = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    return S_ISREG(info.st_mode) && !readOnly && ::access(path, W_OK) == 0;
}

LocalTime Now() {
    LocalTime now{};
    if (vekPlatformFaults::FixedClock(&now)) return now;
    std::time_t seconds = std::time(nullptr);
    struct tm parts {};
    ::localtime_r(&seconds, &parts);
    now.year = parts.tm_year + 1900;
    now.month = parts.tm_mon + 1;
    now.day = parts.tm_mday;
    now.hour = parts.tm_hour;
    now.minute = parts.tm_min;
    now.second = parts.tm_sec;
    return now;
}

bool CopyReplacing(const char* from, const char* to) {
    int in = ::open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat info;
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(in);
        return false;
    }
    int out = ::open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, info.st_mode & 0777);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[16384];
    for (;;) {
        ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < got;) {
            ssize_t put = ::write(out, buffer + done, static_cast<size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR) continue;
                ok = false;
                break;
            }
            done += put;
        }
        if (!ok) break;
    }
    ::close(in);
    if (::close(out) != 0) ok = false;
    return ok;
}

bool RenameReplacing(const char* from, const char* to) { return std::rename(from, to) == 0; }

void RemoveFile(const char* path) { ::unlink(path); }

}  // namespace vekPlatform
