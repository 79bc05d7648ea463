// The recorders of the POSIX side: the C library's heap, file and clock
// functions and libstdc++'s operator new and delete, as an ELF plug-in
// imports them. Each calls the host's own function of the name, which the
// watch leaves as it is.
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <new>
#include <string>

#include "watch/WatchRecords.h"

namespace vekWatch::records {

namespace {

#define VEK_WATCH_CALLER __builtin_return_address(0)

// ---- the heap ----------------------------------------------------------------

void* WatchedMalloc(size_t size) {
    void* block = malloc(size);
    Given(block, size, VEK_WATCH_CALLER);
    return block;
}

void* WatchedCalloc(size_t count, size_t size) {
    void* block = calloc(count, size);
    Given(block, count * size, VEK_WATCH_CALLER);
    return block;
}

void* WatchedRealloc(void* block, size_t size) {
    if (block != nullptr && !Taking(block, "realloc", VEK_WATCH_CALLER)) return nullptr;
    void* moved = realloc(block, size);
    if (moved == nullptr && block != nullptr && size != 0) {
        Given(block, size, VEK_WATCH_CALLER);  // refused: the old block stays the plug-in's
        return nullptr;
    }
    Given(moved, size, VEK_WATCH_CALLER);
    return moved;
}

void WatchedFree(void* block) {
    if (Taking(block, "free", VEK_WATCH_CALLER)) free(block);
}

char* WatchedStrdup(const char* text) {
    char* copy = strdup(text);
    Given(copy, strlen(text) + 1, VEK_WATCH_CALLER);
    return copy;
}

char* WatchedStrndup(const char* text, size_t most) {
    char* copy = strndup(text, most);
    if (copy != nullptr) Given(copy, strlen(copy) + 1, VEK_WATCH_CALLER);
    return copy;
}

void* WatchedNew(size_t size) {
    void* block = ::operator new(size);
    Given(block, size, VEK_WATCH_CALLER);
    return block;
}

void* WatchedNewNothrow(size_t size, const std::nothrow_t& nothrow) noexcept {
    void* block = ::operator new(size, nothrow);
    Given(block, size, VEK_WATCH_CALLER);
    return block;
}

void WatchedDelete(void* block) noexcept {
    if (Taking(block, "operator delete", VEK_WATCH_CALLER)) ::operator delete(block);
}

void WatchedSizedDelete(void* block, size_t) noexcept {
    if (Taking(block, "operator delete", VEK_WATCH_CALLER)) ::operator delete(block);
}

void WatchedDeleteNothrow(void* block, const std::nothrow_t&) noexcept {
    if (Taking(block, "operator delete", VEK_WATCH_CALLER)) ::operator delete(block);
}

// ---- files -------------------------------------------------------------------

bool OpenWrites(int flags) {
    return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC | O_APPEND)) != 0;
}

bool ModeWrites(const char* mode) {
    return mode != nullptr && (strchr(mode, 'w') != nullptr || strchr(mode, 'a') != nullptr ||
                               strchr(mode, '+') != nullptr);
}

std::string FopenCall(const char* name, const char* mode) {
    return std::string(name) + "(\"" + (mode != nullptr ? mode : "") + "\")";
}

FILE* WatchedFopen(const char* path, const char* mode) {
    FileCall(FopenCall("fopen", mode).c_str(), path, ModeWrites(mode), true, VEK_WATCH_CALLER);
    return fopen(path, mode);
}

FILE* WatchedFopen64(const char* path, const char* mode) {
    FileCall(FopenCall("fopen64", mode).c_str(), path, ModeWrites(mode), true, VEK_WATCH_CALLER);
    return fopen64(path, mode);
}

FILE* WatchedFreopen(const char* path, const char* mode, FILE* stream) {
    if (path != nullptr) FileCall(FopenCall("freopen", mode).c_str(), path, ModeWrites(mode), true, VEK_WATCH_CALLER);
    return freopen(path, mode, stream);
}

mode_t ModeArgument(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

int WatchedOpen(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    FileCall("open", path, OpenWrites(flags), true, VEK_WATCH_CALLER);
    return open(path, flags, mode);
}

int WatchedOpen64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    FileCall("open64", path, OpenWrites(flags), true, VEK_WATCH_CALLER);
    return open64(path, flags, mode);
}

int WatchedOpenat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    FileCall("openat", path, OpenWrites(flags), true, VEK_WATCH_CALLER);
    return openat(folder, path, flags, mode);
}

int WatchedCreat(const char* path, mode_t mode) {
    FileCall("creat", path, true, true, VEK_WATCH_CALLER);
    return creat(path, mode);
}

int WatchedRename(const char* from, const char* to) {
    FileCall("rename (from)", from, true, false, VEK_WATCH_CALLER);
    FileCall("rename (to)", to, true, false, VEK_WATCH_CALLER);
    return rename(from, to);
}

int WatchedRemove(const char* path) {
    FileCall("remove", path, true, false, VEK_WATCH_CALLER);
    return remove(path);
}

int WatchedUnlink(const char* path) {
    FileCall("unlink", path, true, false, VEK_WATCH_CALLER);
    return unlink(path);
}

int WatchedTruncate(const char* path, off_t size) {
    FileCall("truncate", path, true, false, VEK_WATCH_CALLER);
    return truncate(path, size);
}

int WatchedStat(const char* path, struct stat* info) {
    FileCall("stat", path, false, false, VEK_WATCH_CALLER);
    return stat(path, info);
}

int WatchedLstat(const char* path, struct stat* info) {
    FileCall("lstat", path, false, false, VEK_WATCH_CALLER);
    return lstat(path, info);
}

int WatchedStat64(const char* path, struct stat64* info) {
    FileCall("stat64", path, false, false, VEK_WATCH_CALLER);
    return stat64(path, info);
}

int WatchedLstat64(const char* path, struct stat64* info) {
    FileCall("lstat64", path, false, false, VEK_WATCH_CALLER);
    return lstat64(path, info);
}

int WatchedAccess(const char* path, int mode) {
    FileCall("access", path, false, false, VEK_WATCH_CALLER);
    return access(path, mode);
}

// ---- the clock ---------------------------------------------------------------

time_t WatchedTime(time_t* out) {
    if (!ClockRead()) return time(out);
    const time_t now = SetSeconds();
    if (out != nullptr) *out = now;
    return now;
}

struct tm* WatchedLocaltimeR(const time_t* when, struct tm* parts) {
    if (!ClockRead()) return localtime_r(when, parts);
    SetParts(parts);
    return parts;
}

struct tm* WatchedLocaltime(const time_t* when) {
    if (!ClockRead()) return localtime(when);
    static thread_local struct tm parts;
    SetParts(&parts);
    return &parts;
}

int WatchedGettimeofday(struct timeval* now, void* zone) {
    if (!ClockRead() || now == nullptr) return gettimeofday(now, static_cast<struct timezone*>(zone));
    now->tv_sec = SetSeconds();
    now->tv_usec = 0;
    return 0;
}

int WatchedClockGettime(clockid_t clock, struct timespec* now) {
    if (!ClockRead() || clock != CLOCK_REALTIME || now == nullptr) return clock_gettime(clock, now);
    now->tv_sec = SetSeconds();
    now->tv_nsec = 0;
    return 0;
}

#undef VEK_WATCH_CALLER

// libstdc++'s mangled names: size_t is unsigned long (m) or unsigned int (j).
constexpr bool kWideSize = sizeof(size_t) == 8;

}  // namespace

const std::vector<Recorder>& Recorders() {
    static const std::vector<Recorder> recorders = {
        {{"malloc", reinterpret_cast<const void*>(&WatchedMalloc)}, Group::kHeap},
        {{"calloc", reinterpret_cast<const void*>(&WatchedCalloc)}, Group::kHeap},
        {{"realloc", reinterpret_cast<const void*>(&WatchedRealloc)}, Group::kHeap},
        {{"free", reinterpret_cast<const void*>(&WatchedFree)}, Group::kHeap},
        {{"strdup", reinterpret_cast<const void*>(&WatchedStrdup)}, Group::kHeap},
        {{"strndup", reinterpret_cast<const void*>(&WatchedStrndup)}, Group::kHeap},
        {{kWideSize ? "_Znwm" : "_Znwj", reinterpret_cast<const void*>(&WatchedNew)}, Group::kHeap},
        {{kWideSize ? "_Znam" : "_Znaj", reinterpret_cast<const void*>(&WatchedNew)}, Group::kHeap},
        {{kWideSize ? "_ZnwmRKSt9nothrow_t" : "_ZnwjRKSt9nothrow_t",
          reinterpret_cast<const void*>(&WatchedNewNothrow)}, Group::kHeap},
        {{kWideSize ? "_ZnamRKSt9nothrow_t" : "_ZnajRKSt9nothrow_t",
          reinterpret_cast<const void*>(&WatchedNewNothrow)}, Group::kHeap},
        {{"_ZdlPv", reinterpret_cast<const void*>(&WatchedDelete)}, Group::kHeap},
        {{"_ZdaPv", reinterpret_cast<const void*>(&WatchedDelete)}, Group::kHeap},
        {{kWideSize ? "_ZdlPvm" : "_ZdlPvj", reinterpret_cast<const void*>(&WatchedSizedDelete)}, Group::kHeap},
        {{kWideSize ? "_ZdaPvm" : "_ZdaPvj", reinterpret_cast<const void*>(&WatchedSizedDelete)}, Group::kHeap},
        {{"_ZdlPvRKSt9nothrow_t", reinterpret_cast<const void*>(&WatchedDeleteNothrow)}, Group::kHeap},
        {{"_ZdaPvRKSt9nothrow_t", reinterpret_cast<const void*>(&WatchedDeleteNothrow)}, Group::kHeap},

        {{"fopen", reinterpret_cast<const void*>(&WatchedFopen)}, Group::kFiles},
        {{"fopen64", reinterpret_cast<const void*>(&WatchedFopen64)}, Group::kFiles},
        {{"freopen", reinterpret_cast<const void*>(&WatchedFreopen)}, Group::kFiles},
        {{"open", reinterpret_cast<const void*>(&WatchedOpen)}, Group::kFiles},
        {{"open64", reinterpret_cast<const void*>(&WatchedOpen64)}, Group::kFiles},
        {{"openat", reinterpret_cast<const void*>(&WatchedOpenat)}, Group::kFiles},
        {{"openat64", reinterpret_cast<const void*>(&WatchedOpenat)}, Group::kFiles},
        {{"creat", reinterpret_cast<const void*>(&WatchedCreat)}, Group::kFiles},
        {{"creat64", reinterpret_cast<const void*>(&WatchedCreat)}, Group::kFiles},
        {{"rename", reinterpret_cast<const void*>(&WatchedRename)}, Group::kFiles},
        {{"remove", reinterpret_cast<const void*>(&WatchedRemove)}, Group::kFiles},
        {{"unlink", reinterpret_cast<const void*>(&WatchedUnlink)}, Group::kFiles},
        {{"truncate", reinterpret_cast<const void*>(&WatchedTruncate)}, Group::kFiles},
        {{"stat", reinterpret_cast<const void*>(&WatchedStat)}, Group::kFiles},
        {{"lstat", reinterpret_cast<const void*>(&WatchedLstat)}, Group::kFiles},
        {{"stat64", reinterpret_cast<const void*>(&WatchedStat64)}, Group::kFiles},
        {{"lstat64", reinterpret_cast<const void*>(&WatchedLstat64)}, Group::kFiles},
        {{"access", reinterpret_cast<const void*>(&WatchedAccess)}, Group::kFiles},

        {{"time", reinterpret_cast<const void*>(&WatchedTime)}, Group::kClock},
        {{"localtime", reinterpret_cast<const void*>(&WatchedLocaltime)}, Group::kClock},
        {{"localtime_r", reinterpret_cast<const void*>(&WatchedLocaltimeR)}, Group::kClock},
        {{"gettimeofday", reinterpret_cast<const void*>(&WatchedGettimeofday)}, Group::kClock},
        {{"clock_gettime", reinterpret_cast<const void*>(&WatchedClockGettime)}, Group::kClock},
    };
    return recorders;
}

}  // namespace vekWatch::records
