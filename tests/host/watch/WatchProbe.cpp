// A library that makes each call the watch records, as a plug-in would:
// through its own imports.
#include <fcntl.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <new>

// Wraps C library and operator new calls in thin exported functions whose unmangled C names allow
// lookup by name. The allocating probes hand their block to the caller, who releases it through
// the probe that matches how it was made: ProbeFree, ProbeDelete or ProbeDeleteArray. The file
// probes close what they open and return only an outcome, and the clock probes reduce a time to
// one integer. No state is kept between calls.
#define PROBE extern "C" __attribute__((visibility("default")))

PROBE void* ProbeMalloc(size_t size) { return malloc(size); }
PROBE void* ProbeCalloc(size_t count, size_t size) { return calloc(count, size); }
PROBE void* ProbeRealloc(void* block, size_t size) { return realloc(block, size); }
PROBE void* ProbeStrdup(const char* text) { return strdup(text); }
PROBE void* ProbeNew(size_t size) { return ::operator new(size); }
PROBE void* ProbeNewArray(size_t size) { return new char[size]; }
PROBE void* ProbeReallocarray(void* block, size_t count, size_t size) {
    return reallocarray(block, count, size);
}
PROBE void* ProbeAlignedAlloc(size_t alignment, size_t size) {
    return aligned_alloc(alignment, size);
}
PROBE void* ProbePosixMemalign(size_t alignment, size_t size) {
    void* block = nullptr;
    // posix_memalign reports failure through its return value, not errno, so a nonzero result
    // becomes null here.
    return posix_memalign(&block, alignment, size) == 0 ? block : nullptr;
}
PROBE void* ProbeMemalign(size_t alignment, size_t size) { return memalign(alignment, size); }
PROBE void* ProbeValloc(size_t size) { return valloc(size); }
PROBE void* ProbeAsprintf(int value) {
    char* text = nullptr;
    // The return value decides, since a failed asprintf may leave the pointer undefined.
    return asprintf(&text, "%d", value) >= 0 ? text : nullptr;
}
// A null second argument makes realpath allocate the result, which the caller must free.
PROBE void* ProbeRealpath(const char* path) { return realpath(path, nullptr); }
// The buffer of a memory stream that held text, once the stream is closed.
PROBE void* ProbeMemoryStream(const char* text) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    if (stream == nullptr) return nullptr;
    fputs(text, stream);
    // Closing flushes the text and settles buffer and size; the buffer outlives the stream and is
    // the caller's to free.
    fclose(stream);
    return buffer;
}
// A buffer of size bytes taken with malloc, given to getline to read line.
PROBE void* ProbeGetline(size_t size, char* line, size_t* grown) {
    char* buffer = static_cast<char*>(malloc(size));
    FILE* stream = fmemopen(line, strlen(line), "r");
    if (stream == nullptr) return buffer;
    // getline reallocates when the line and its terminator do not fit: with size 4 and "abcdef" it
    // needs 7 bytes, so buffer and size both change. A failed read reports 0.
    if (getline(&buffer, &size, stream) < 0) size = 0;
    fclose(stream);
    *grown = size;
    return buffer;
}
PROBE void ProbeFree(void* block) { free(block); }
PROBE void ProbeDelete(void* block) { ::operator delete(block); }
PROBE void ProbeDeleteArray(void* block) { delete[] static_cast<char*>(block); }
PROBE void ProbeFreeStack() {
    char local[16];
    // Volatile hides from the compiler that free receives a stack address, so the call is made as
    // written.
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
    // The mode 0600 counts only when flags make open create a file.
    const int file = open(path, flags, 0600);
    if (file >= 0) close(file);
    return file >= 0;
}
// This probe and the next two return the C result, 0 for success, whereas ProbeFopen and ProbeOpen
// return 1.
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
    // Time 0 is midnight UTC on 1 January 1970, so the answer is 12 in a zone then behind UTC and
    // 1 elsewhere.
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
