// A library that makes each call the watch records, as a plug-in would:
// through its own imports.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <new>

#define PROBE extern "C" __attribute__((visibility("default")))

PROBE void* ProbeMalloc(size_t size) { return malloc(size); }
PROBE void* ProbeCalloc(size_t count, size_t size) { return calloc(count, size); }
PROBE void* ProbeRealloc(void* block, size_t size) { return realloc(block, size); }
PROBE void* ProbeStrdup(const char* text) { return strdup(text); }
PROBE void* ProbeNew(size_t size) { return ::operator new(size); }
PROBE void* ProbeNewArray(size_t size) { return new char[size]; }
PROBE void ProbeFree(void* block) { free(block); }
PROBE void ProbeDelete(void* block) { ::operator delete(block); }
PROBE void ProbeDeleteArray(void* block) { delete[] static_cast<char*>(block); }
PROBE void ProbeFreeStack() {
    char local[16];
    void* volatile block = local;
    free(block);
}

PROBE int ProbeFopen(const char* path, const char* mode) {
    FILE* file = fopen(path, mode);
    if (file == nullptr) return 0;
    fclose(file);
    return 1;
}
PROBE int ProbeOpen(const char* path, int flags) {
    const int file = open(path, flags, 0600);
    if (file >= 0) close(file);
    return file >= 0;
}
PROBE int ProbeRename(const char* from, const char* to) { return rename(from, to); }
PROBE int ProbeUnlink(const char* path) { return unlink(path); }
PROBE int ProbeStat(const char* path) {
    struct stat info;
    return stat(path, &info);
}

PROBE long long ProbeTime() { return static_cast<long long>(time(nullptr)); }
PROBE int ProbeLocalYear() {
    const time_t now = time(nullptr);
    struct tm parts {};
    localtime_r(&now, &parts);
    return parts.tm_year + 1900;
}
PROBE int ProbeLocalMonth() {
    const time_t now = 0;
    return localtime(&now)->tm_mon + 1;
}
PROBE long long ProbeTimeOfDay() {
    struct timeval now {};
    gettimeofday(&now, nullptr);
    return static_cast<long long>(now.tv_sec);
}
PROBE long long ProbeClockRealtime() {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec);
}
