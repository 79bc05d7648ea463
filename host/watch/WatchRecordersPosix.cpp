// The recorders of the POSIX side: the C library's heap, file and clock
// functions and libstdc++'s operator new and delete, as an ELF plug-in
// imports them. Each calls the host's own function of the name, which the
// watch leaves as it is. The C library's functions that hand out or grow a
// block of their own (getline, asprintf, realpath, scandir, ...) are
// recorded too, so that the plug-in's free of what they gave it is one of a
// block the watch knows.
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <new>
#include <string>

#include "watch/WatchRecords.h"

namespace vekWatch::records {

namespace {

// Replacements for C library and libstdc++ functions, which a plug-in reaches through its imports,
// and the table that pairs each with its import name. Heap recorders report blocks through Given,
// Taking and Moved, and a release goes on to the real heap only when Taking agrees. File recorders
// report the path through FileCall and then, or for temporary names beforehand, make the real
// call. Clock recorders answer with a set time when ClockRead says so and ask the system
// otherwise. The caller is read by a macro, because a helper function would see its own return
// address instead of the plug-in's.
#define VEK_WATCH_CALLER __builtin_return_address(0)

// ---- the heap ----------------------------------------------------------------

void* WatchedMalloc(size_t size) {
    // The block is noted after the heap has returned it and before the plug-in has its address, so
    // the plug-in cannot free it ahead of its record.
    void* block = malloc(size);
    Given(block, size, VEK_WATCH_CALLER);
    return block;
}

void* WatchedCalloc(size_t count, size_t size) {
    void* block = calloc(count, size);
    // The record holds the total: calloc(10, 24) is noted as 240 bytes.
    Given(block, count * size, VEK_WATCH_CALLER);
    return block;
}

// realloc and reallocarray: block is taken only once the heap can give the
// new size, and stays the plug-in's when it cannot.
template <typename Grow>
void* Regrown(void* block, size_t size, const char* call, const void* caller, Grow grow) {
    // The record is given up before the heap is called. Once realloc has released the old address,
    // another thread may be handed it, and its record must not meet this one. When Taking refuses
    // the block, the plug-in gets null and the heap is not touched.
    if (block != nullptr && !Taking(block, call, caller)) return nullptr;
    void* moved = grow();
    // A null result with a size other than 0 means the heap refused and the old block is still
    // valid, so it goes back on record. With size 0 a null result is no refusal: glibc's
    // realloc(block, 0) frees the block and returns null, and recording it again would leave a
    // block that no longer exists.
    if (moved == nullptr && block != nullptr && size != 0) {
        Given(block, size, caller);  // refused: the old block stays the plug-in's
        return nullptr;
    }
    Given(moved, size, caller);
    return moved;
}

void* WatchedRealloc(void* block, size_t size) {
    // The real call travels as a lambda so that Regrown can run it between its two steps. The
    // caller is read out here, in the function the plug-in entered; inside the lambda or Regrown
    // it would be an address in the host.
    return Regrown(block, size, "realloc", VEK_WATCH_CALLER, [&] { return realloc(block, size); });
}

void* WatchedReallocarray(void* block, size_t count, size_t size) {
    size_t total = 0;
    // An overflowing size is refused with the block left as it was.
    if (__builtin_mul_overflow(count, size, &total)) return reallocarray(block, count, size);
    // The product is known to fit by now: a count of 10 and a size of 24 are recorded as 240
    // bytes. The real call still gets the two factors.
    return Regrown(block, total, "reallocarray", VEK_WATCH_CALLER,
                   [&] { return reallocarray(block, count, size); });
}

void* WatchedAlignedAlloc(size_t alignment, size_t size) {
    void* block = aligned_alloc(alignment, size);
    Given(block, size, VEK_WATCH_CALLER);
    return block;
}

int WatchedPosixMemalign(void** out, size_t alignment, size_t size) {
    const int result = posix_memalign(out, alignment, size);
    // posix_memalign reports failure by its result, not by a null block, and *out then holds
    // nothing to record, so it is read only on 0.
    if (result == 0) Given(*out, size, VEK_WATCH_CALLER);
    return result;
}

void* WatchedMemalign(size_t alignment, size_t size) {
    void* block = memalign(alignment, size);
    Given(block, size, VEK_WATCH_CALLER);
    return block;
}

void* WatchedValloc(size_t size) {
    void* block = valloc(size);
    Given(block, size, VEK_WATCH_CALLER);
    return block;
}

void* WatchedPvalloc(size_t size) {
    void* block = pvalloc(size);
    Given(block, size, VEK_WATCH_CALLER);
    return block;
}

// getline and getdelim grow the plug-in's buffer with the C library's own
// realloc, which the watch does not see: the block it had is moved.
// A block grown where it lay is given anew with its new size.
template <typename Read>
ssize_t LineRead(char** line, size_t* size, const void* caller, Read read) {
    // Without both places there is no buffer to follow; the C library is left to refuse the call
    // in its own way.
    if (line == nullptr || size == nullptr) return read();
    // Address and size are copied before the read because the C library overwrites both in place.
    // A first call with a null line and size 0 that comes back with a 120-byte buffer is passed on
    // as a move from null to that buffer with size 120. A line that fits the buffer it had changes
    // neither value and leaves the record alone.
    void* const before = *line;
    const size_t sizeBefore = *size;
    const ssize_t result = read();
    // The comparison does not look at result, since a read that ends in failure or at the end of
    // the file may already have replaced the buffer.
    if (*line != before || *size != sizeBefore) Moved(before, *line, *size, caller);
    return result;
}

ssize_t WatchedGetdelim(char** line, size_t* size, int delimiter, FILE* stream) {
    return LineRead(line, size, VEK_WATCH_CALLER,
                    [&] { return getdelim(line, size, delimiter, stream); });
}

ssize_t WatchedGetline(char** line, size_t* size, FILE* stream) {
    return LineRead(line, size, VEK_WATCH_CALLER, [&] { return getline(line, size, stream); });
}

int WatchedVasprintf(char** text, const char* format, va_list arguments) {
    const int length = vasprintf(text, format, arguments);
    // The length leaves out the terminator: "hello" gives 5 and is recorded as 6 bytes. On a
    // negative length *text is not to be relied on, so it is not read.
    if (length >= 0) Given(*text, static_cast<size_t>(length) + 1, VEK_WATCH_CALLER);
    return length;
}

int WatchedAsprintf(char** text, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // Formats through the C library's vasprintf rather than WatchedVasprintf, which would record a
    // second time and name this function as the caller.
    const int length = vasprintf(text, format, arguments);
    va_end(arguments);
    if (length >= 0) Given(*text, static_cast<size_t>(length) + 1, VEK_WATCH_CALLER);
    return length;
}

char* WatchedRealpath(const char* path, char* resolved) {
    char* result = realpath(path, resolved);
    // Only a null resolved makes the C library allocate the result. Otherwise the path lands in
    // the plug-in's own buffer, which is not a new block and must not be recorded as one.
    if (resolved == nullptr && result != nullptr)
        Given(result, strlen(result) + 1, VEK_WATCH_CALLER);
    return result;
}

// The list and each of its entries are the plug-in's to free.
int WatchedScandir(const char* folder, struct dirent*** list, int (*keep)(const struct dirent*),
                   int (*order)(const struct dirent**, const struct dirent**)) {
    const int count = scandir(folder, list, keep, order);
    if (count < 0 || list == nullptr) return count;
    // The array holds one pointer for each entry, so 3 entries on a 64-bit system make 24 bytes.
    // The entries are separate blocks, recorded one by one with the length each states in
    // d_reclen.
    Given(*list, static_cast<size_t>(count) * sizeof(struct dirent*), VEK_WATCH_CALLER);
    for (int i = 0; i < count; ++i) Given((*list)[i], (*list)[i]->d_reclen, VEK_WATCH_CALLER);
    return count;
}

// An open_memstream buffer is the plug-in's once its stream is closed: its
// last address and size are in the places it named then.
struct MemoryStream {
    // Null marks a free slot, which is how the zero-initialized table starts out and what
    // WatchedFclose puts back.
    FILE* stream;
    char** text;
    size_t* size;
    // Kept from the opening call, so that the block is later laid to the code that opened the
    // stream and not to the code that closed it.
    const void* caller;
};
// Guards the table below. It is held only while slots are searched or changed, not across
// open_memstream or fclose.
std::mutex memoryStreamsLock;
constexpr size_t kMemoryStreams = 64;
MemoryStream memoryStreams[kMemoryStreams];

FILE* WatchedOpenMemstream(char** text, size_t* size) {
    FILE* stream = open_memstream(text, size);
    if (stream == nullptr) return stream;
    std::lock_guard<std::mutex> hold(memoryStreamsLock);
    // More open at once than the table holds: the surplus goes unrecorded,
    // its free passing as one from before the watch.
    for (MemoryStream& slot : memoryStreams) {
        if (slot.stream != nullptr) continue;
        // Keeps the addresses of the plug-in's two variables, not their present values, which the
        // stream goes on changing as it grows. Both variables must therefore outlive the stream.
        slot = MemoryStream{stream, text, size, VEK_WATCH_CALLER};
        break;
    }
    return stream;
}

int WatchedFclose(FILE* stream) {
    // Stays empty for an ordinary file stream, so the step after fclose is skipped for it.
    MemoryStream closing{};
    {
        std::lock_guard<std::mutex> hold(memoryStreamsLock);
        for (MemoryStream& slot : memoryStreams) {
            if (slot.stream != stream || stream == nullptr) continue;
            // The slot is emptied before fclose. Once the stream is closed its address may be used
            // again by another thread's open_memstream, and a slot still holding it could be
            // mistaken for the new stream's.
            closing = slot;
            slot = MemoryStream{};
        }
    }
    const int result = fclose(stream);
    // Read after fclose, because closing flushes the stream and brings the address and size up to
    // date. The size leaves out the terminating zero that the buffer also holds, so 10 bytes of
    // text are recorded as 11.
    if (closing.stream != nullptr) Given(*closing.text, *closing.size + 1, closing.caller);
    return result;
}

void WatchedFree(void* block) {
    // The order matters: the record goes first, while the address cannot yet belong to anyone
    // else. A refused block is simply not freed, and the plug-in carries on as if it had been.
    if (Taking(block, "free", VEK_WATCH_CALLER)) free(block);
}

char* WatchedStrdup(const char* text) {
    char* copy = strdup(text);
    Given(copy, strlen(text) + 1, VEK_WATCH_CALLER);
    return copy;
}

char* WatchedStrndup(const char* text, size_t most) {
    char* copy = strndup(text, most);
    // Measures the copy and not the source, which need not be terminated within most bytes. With
    // most 3, "abcdef" becomes "abc" and is recorded as 4 bytes.
    if (copy != nullptr) Given(copy, strlen(copy) + 1, VEK_WATCH_CALLER);
    return copy;
}

// Serves both the single and the array form, which take the same arguments. When memory runs out
// the host's operator throws, nothing is recorded, and the exception passes on to the plug-in.
void* WatchedNew(size_t size) {
    void* block = ::operator new(size);
    Given(block, size, VEK_WATCH_CALLER);
    return block;
}

// Failure comes back as null and not as an exception, so the line that records is reached in that
// case too.
void* WatchedNewNothrow(size_t size, const std::nothrow_t& nothrow) noexcept {
    void* block = ::operator new(size, nothrow);
    Given(block, size, VEK_WATCH_CALLER);
    return block;
}

// A block from here has to go back through an aligned delete with the same alignment; the aligned
// delete recorders pass theirs on for that reason.
void* WatchedAlignedNew(size_t size, std::align_val_t alignment) {
    void* block = ::operator new(size, alignment);
    Given(block, size, VEK_WATCH_CALLER);
    return block;
}

void* WatchedAlignedNewNothrow(size_t size, std::align_val_t alignment,
                               const std::nothrow_t& nothrow) noexcept {
    void* block = ::operator new(size, alignment, nothrow);
    Given(block, size, VEK_WATCH_CALLER);
    return block;
}

void WatchedAlignedDelete(void* block, std::align_val_t alignment) noexcept {
    if (Taking(block, "operator delete", VEK_WATCH_CALLER)) ::operator delete(block, alignment);
}

// The size is accepted only to match the signature the plug-in calls; releasing without it is
// equally valid, and the alignment is still handed over.
void WatchedAlignedSizedDelete(void* block, size_t, std::align_val_t alignment) noexcept {
    if (Taking(block, "operator delete", VEK_WATCH_CALLER)) ::operator delete(block, alignment);
}

void WatchedAlignedDeleteNothrow(void* block, std::align_val_t alignment,
                                 const std::nothrow_t&) noexcept {
    if (Taking(block, "operator delete", VEK_WATCH_CALLER)) ::operator delete(block, alignment);
}

// Stands for both delete and delete[], so a refusal from either is worded "operator delete".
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
    // The access mode is a two-bit value, not a set of flags, so it is masked out and compared.
    // O_RDONLY with O_CREAT still counts as a write, since the call can make a file even though
    // the descriptor only reads.
    return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC | O_APPEND)) != 0;
}

// Any '+' opens for update, so "r+" counts as a write along with "w" and "ab", while "r" and "rb"
// do not. A null mode counts as reading.
bool ModeWrites(const char* mode) {
    return mode != nullptr && (strchr(mode, 'w') != nullptr || strchr(mode, 'a') != nullptr ||
                               strchr(mode, '+') != nullptr);
}

// Puts the mode into the recorded call, so that a listing shows fopen("w") apart from fopen("r").
// A null mode shows as empty quotes, since a string cannot be built from a null pointer.
std::string FopenCall(const char* name, const char* mode) {
    return std::string(name) + "(\"" + (mode != nullptr ? mode : "") + "\")";
}

FILE* WatchedFopen(const char* path, const char* mode) {
    // Noted before the call, so an attempt that fails is on record as well. Making the real call
    // last also leaves errno as that call set it, which the plug-in may read next.
    FileCall(FopenCall("fopen", mode).c_str(), path, ModeWrites(mode), true, VEK_WATCH_CALLER);
    return fopen(path, mode);
}

FILE* WatchedFopen64(const char* path, const char* mode) {
    FileCall(FopenCall("fopen64", mode).c_str(), path, ModeWrites(mode), true, VEK_WATCH_CALLER);
    return fopen64(path, mode);
}

FILE* WatchedFreopen(const char* path, const char* mode, FILE* stream) {
    // A null path asks for the open stream's mode to be changed and names no file, so there is
    // nothing to record.
    if (path != nullptr)
        FileCall(FopenCall("freopen", mode).c_str(), path, ModeWrites(mode), true,
                 VEK_WATCH_CALLER);
    return freopen(path, mode, stream);
}

mode_t ModeArgument(int flags, va_list arguments) {
    // The mode is an optional argument, and reading one that was not passed is undefined, so the
    // list is touched only when the flags call for it. Otherwise 0 is handed on, which open
    // ignores when it makes no file.
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

int WatchedOpen(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    // The record needs only the flags to tell a read from a write; the mode goes on to the real
    // call alone.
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
    // Both names count as written: the old one disappears and the new one appears or is replaced.
    // Two records let each be checked against the allowed names by itself.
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
    // A query is recorded as no write, so it can appear in a listing of files but gives no
    // stray-file finding.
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

int WatchedRenameat(int fromFolder, const char* from, int toFolder, const char* to) {
    FileCall("renameat (from)", from, true, false, VEK_WATCH_CALLER);
    FileCall("renameat (to)", to, true, false, VEK_WATCH_CALLER);
    return renameat(fromFolder, from, toFolder, to);
}

int WatchedUnlinkat(int folder, const char* path, int flags) {
    FileCall("unlinkat", path, true, false, VEK_WATCH_CALLER);
    return unlinkat(folder, path, flags);
}

int WatchedMkdir(const char* path, mode_t mode) {
    FileCall("mkdir", path, true, true, VEK_WATCH_CALLER);
    return mkdir(path, mode);
}

int WatchedMkdirat(int folder, const char* path, mode_t mode) {
    FileCall("mkdirat", path, true, true, VEK_WATCH_CALLER);
    return mkdirat(folder, path, mode);
}

int WatchedRmdir(const char* path) {
    FileCall("rmdir", path, true, false, VEK_WATCH_CALLER);
    return rmdir(path);
}

int WatchedLink(const char* from, const char* to) {
    // Only the new name is recorded. The existing file keeps its name and contents, so from is not
    // a write.
    FileCall("link", to, true, true, VEK_WATCH_CALLER);
    return link(from, to);
}

int WatchedSymlink(const char* target, const char* path) {
    // The target is merely text stored in the link and need not exist, so only the path of the
    // link itself is noted.
    FileCall("symlink", path, true, true, VEK_WATCH_CALLER);
    return symlink(target, path);
}

// The temporary files' names are known once made: noted after the call.
int WatchedMkstemp(char* pattern) {
    // The call replaces the X's in the plug-in's own buffer: "/tmp/aXXXXXX" might come back as
    // "/tmp/aQ3x9Zk". Recorded any earlier, the entry would name a file that does not exist.
    const int fd = mkstemp(pattern);
    FileCall("mkstemp", pattern, true, true, VEK_WATCH_CALLER);
    return fd;
}

int WatchedMkostemp(char* pattern, int flags) {
    const int fd = mkostemp(pattern, flags);
    FileCall("mkostemp", pattern, true, true, VEK_WATCH_CALLER);
    return fd;
}

int WatchedMkstemps(char* pattern, int suffixLength) {
    const int fd = mkstemps(pattern, suffixLength);
    FileCall("mkstemps", pattern, true, true, VEK_WATCH_CALLER);
    return fd;
}

char* WatchedMkdtemp(char* pattern) {
    char* made = mkdtemp(pattern);
    FileCall("mkdtemp", pattern, true, true, VEK_WATCH_CALLER);
    return made;
}

FILE* WatchedTmpfile() {
    // There is no path to learn from this call, so a fixed phrase takes its place; the call still
    // counts as a write.
    FileCall("tmpfile", "an unnamed temporary file", true, true, VEK_WATCH_CALLER);
    return tmpfile();
}

// libstdc++'s file streams open through basic_filebuf, whose own call of
// the C library the plug-in's imports do not hold; its open, and the
// constructors and open of the stream classes where the plug-in calls them
// rather than their inline copies, are recorded here.
bool StreamWrites(std::ios_base::openmode mode) {
    // Opening with in alone is a read; out, app or trunc, alone or beside in, makes it a write.
    return (mode & (std::ios_base::out | std::ios_base::app | std::ios_base::trunc)) != 0;
}

// A plain function can stand in for the member because the Itanium C++ ABI passes the object as a
// hidden first argument, which is buffer here. The result, null on failure, goes back as the real
// open gave it.
std::filebuf* WatchedFilebufOpen(std::filebuf* buffer, const char* path,
                                 std::ios_base::openmode mode) {
    FileCall("std::filebuf::open", path, StreamWrites(mode), true, VEK_WATCH_CALLER);
    return buffer->open(path, mode);
}

// The complete-object constructors: the stream is made where the plug-in
// put its storage, as its own call would have made it.
void WatchedOfstreamMake(void* stream, const char* path, std::ios_base::openmode mode) {
    // Counted as a write whatever mode says, because std::ofstream adds out to the mode it is
    // given.
    FileCall("std::ofstream", path, true, true, VEK_WATCH_CALLER);
    // Placement new builds the stream in storage the plug-in provided and will destroy itself,
    // hence the void pointer: no object exists there until this line has run.
    new (stream) std::ofstream(path, mode);
}

void WatchedOfstreamMakeFromString(void* stream, const std::string& path,
                                   std::ios_base::openmode mode) {
    FileCall("std::ofstream", path.c_str(), true, true, VEK_WATCH_CALLER);
    new (stream) std::ofstream(path, mode);
}

void WatchedFstreamMake(void* stream, const char* path, std::ios_base::openmode mode) {
    // Unlike std::ofstream, this class adds nothing to the mode, so a stream opened with in alone
    // is recorded as a read.
    FileCall("std::fstream", path, StreamWrites(mode), true, VEK_WATCH_CALLER);
    new (stream) std::fstream(path, mode);
}

void WatchedFstreamMakeFromString(void* stream, const std::string& path,
                                  std::ios_base::openmode mode) {
    FileCall("std::fstream", path.c_str(), StreamWrites(mode), true, VEK_WATCH_CALLER);
    new (stream) std::fstream(path, mode);
}

void WatchedOfstreamOpen(std::ofstream* stream, const char* path, std::ios_base::openmode mode) {
    // Opening through an existing std::ofstream adds out as the constructor does, so this is a
    // write for every mode.
    FileCall("std::ofstream::open", path, true, true, VEK_WATCH_CALLER);
    stream->open(path, mode);
}

void WatchedFstreamOpen(std::fstream* stream, const char* path, std::ios_base::openmode mode) {
    FileCall("std::fstream::open", path, StreamWrites(mode), true, VEK_WATCH_CALLER);
    stream->open(path, mode);
}

// ---- the clock ---------------------------------------------------------------

time_t WatchedTime(time_t* out) {
    if (!ClockRead()) return time(out);
    // Read once, so that the stored value and the returned one agree even if the set time were to
    // change in between.
    const time_t now = SetSeconds();
    if (out != nullptr) *out = now;
    return now;
}

struct tm* WatchedLocaltimeR(const time_t* when, struct tm* parts) {
    if (!ClockRead()) return localtime_r(when, parts);
    // While the set time answers, the parts come from SetParts and when is not consulted.
    SetParts(parts);
    return parts;
}

struct tm* WatchedLocaltime(const time_t* when) {
    if (!ClockRead()) return localtime(when);
    // The pointer handed back has to outlive the call, as with the C library's own localtime. One
    // copy per thread keeps threads from overwriting each other; a second call on the same thread
    // overwrites the first result.
    static thread_local struct tm parts;
    SetParts(&parts);
    return &parts;
}

int WatchedGettimeofday(struct timeval* now, void* zone) {
    // ClockRead is asked first, so it is called even when now is null and the request goes to the
    // system after all.
    if (!ClockRead() || now == nullptr)
        return gettimeofday(now, static_cast<struct timezone*>(zone));
    now->tv_sec = SetSeconds();
    // The set time has whole seconds only, so the fraction is 0 and repeated reads within one set
    // second are equal.
    now->tv_usec = 0;
    return 0;
}

int WatchedClockGettime(clockid_t clock, struct timespec* now) {
    // Only the wall clock is replaced. CLOCK_MONOTONIC and the others still come from the system,
    // so intervals the plug-in measures with them go on running.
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
    // Built once, on the first call, and shared from then on. Casting to a plain pointer hides the
    // signatures from the compiler, so each recorder must by hand match the parameters and result
    // of the function it is listed under. Several names may share one recorder, as _Znwm and _Znam
    // do, and the mangled names that contain size_t are picked by its width.
    static const std::vector<Recorder> recorders = {
        {{"malloc", reinterpret_cast<const void*>(&WatchedMalloc)}, Group::kHeap},
        {{"calloc", reinterpret_cast<const void*>(&WatchedCalloc)}, Group::kHeap},
        {{"realloc", reinterpret_cast<const void*>(&WatchedRealloc)}, Group::kHeap},
        {{"free", reinterpret_cast<const void*>(&WatchedFree)}, Group::kHeap},
        {{"strdup", reinterpret_cast<const void*>(&WatchedStrdup)}, Group::kHeap},
        {{"strndup", reinterpret_cast<const void*>(&WatchedStrndup)}, Group::kHeap},
        {{"reallocarray", reinterpret_cast<const void*>(&WatchedReallocarray)}, Group::kHeap},
        {{"aligned_alloc", reinterpret_cast<const void*>(&WatchedAlignedAlloc)}, Group::kHeap},
        {{"posix_memalign", reinterpret_cast<const void*>(&WatchedPosixMemalign)}, Group::kHeap},
        {{"memalign", reinterpret_cast<const void*>(&WatchedMemalign)}, Group::kHeap},
        {{"valloc", reinterpret_cast<const void*>(&WatchedValloc)}, Group::kHeap},
        {{"pvalloc", reinterpret_cast<const void*>(&WatchedPvalloc)}, Group::kHeap},
        {{"getline", reinterpret_cast<const void*>(&WatchedGetline)}, Group::kHeap},
        {{"getdelim", reinterpret_cast<const void*>(&WatchedGetdelim)}, Group::kHeap},
        {{"__getdelim", reinterpret_cast<const void*>(&WatchedGetdelim)}, Group::kHeap},
        {{"asprintf", reinterpret_cast<const void*>(&WatchedAsprintf)}, Group::kHeap},
        {{"vasprintf", reinterpret_cast<const void*>(&WatchedVasprintf)}, Group::kHeap},
        {{"realpath", reinterpret_cast<const void*>(&WatchedRealpath)}, Group::kHeap},
        {{"scandir", reinterpret_cast<const void*>(&WatchedScandir)}, Group::kHeap},
        {{"open_memstream", reinterpret_cast<const void*>(&WatchedOpenMemstream)}, Group::kHeap},
        {{kWideSize ? "_Znwm" : "_Znwj", reinterpret_cast<const void*>(&WatchedNew)}, Group::kHeap},
        {{kWideSize ? "_Znam" : "_Znaj", reinterpret_cast<const void*>(&WatchedNew)}, Group::kHeap},
        {{kWideSize ? "_ZnwmRKSt9nothrow_t" : "_ZnwjRKSt9nothrow_t",
          reinterpret_cast<const void*>(&WatchedNewNothrow)},
         Group::kHeap},
        {{kWideSize ? "_ZnamRKSt9nothrow_t" : "_ZnajRKSt9nothrow_t",
          reinterpret_cast<const void*>(&WatchedNewNothrow)},
         Group::kHeap},
        {{"_ZdlPv", reinterpret_cast<const void*>(&WatchedDelete)}, Group::kHeap},
        {{"_ZdaPv", reinterpret_cast<const void*>(&WatchedDelete)}, Group::kHeap},
        {{kWideSize ? "_ZdlPvm" : "_ZdlPvj", reinterpret_cast<const void*>(&WatchedSizedDelete)},
         Group::kHeap},
        {{kWideSize ? "_ZdaPvm" : "_ZdaPvj", reinterpret_cast<const void*>(&WatchedSizedDelete)},
         Group::kHeap},
        {{"_ZdlPvRKSt9nothrow_t", reinterpret_cast<const void*>(&WatchedDeleteNothrow)},
         Group::kHeap},
        {{"_ZdaPvRKSt9nothrow_t", reinterpret_cast<const void*>(&WatchedDeleteNothrow)},
         Group::kHeap},
        {{kWideSize ? "_ZnwmSt11align_val_t" : "_ZnwjSt11align_val_t",
          reinterpret_cast<const void*>(&WatchedAlignedNew)},
         Group::kHeap},
        {{kWideSize ? "_ZnamSt11align_val_t" : "_ZnajSt11align_val_t",
          reinterpret_cast<const void*>(&WatchedAlignedNew)},
         Group::kHeap},
        {{kWideSize ? "_ZnwmSt11align_val_tRKSt9nothrow_t" : "_ZnwjSt11align_val_tRKSt9nothrow_t",
          reinterpret_cast<const void*>(&WatchedAlignedNewNothrow)},
         Group::kHeap},
        {{kWideSize ? "_ZnamSt11align_val_tRKSt9nothrow_t" : "_ZnajSt11align_val_tRKSt9nothrow_t",
          reinterpret_cast<const void*>(&WatchedAlignedNewNothrow)},
         Group::kHeap},
        {{"_ZdlPvSt11align_val_t", reinterpret_cast<const void*>(&WatchedAlignedDelete)},
         Group::kHeap},
        {{"_ZdaPvSt11align_val_t", reinterpret_cast<const void*>(&WatchedAlignedDelete)},
         Group::kHeap},
        {{kWideSize ? "_ZdlPvmSt11align_val_t" : "_ZdlPvjSt11align_val_t",
          reinterpret_cast<const void*>(&WatchedAlignedSizedDelete)},
         Group::kHeap},
        {{kWideSize ? "_ZdaPvmSt11align_val_t" : "_ZdaPvjSt11align_val_t",
          reinterpret_cast<const void*>(&WatchedAlignedSizedDelete)},
         Group::kHeap},
        {{"_ZdlPvSt11align_val_tRKSt9nothrow_t",
          reinterpret_cast<const void*>(&WatchedAlignedDeleteNothrow)},
         Group::kHeap},
        {{"_ZdaPvSt11align_val_tRKSt9nothrow_t",
          reinterpret_cast<const void*>(&WatchedAlignedDeleteNothrow)},
         Group::kHeap},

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
        {{"fclose", reinterpret_cast<const void*>(&WatchedFclose)}, Group::kFiles},
        {{"renameat", reinterpret_cast<const void*>(&WatchedRenameat)}, Group::kFiles},
        {{"unlinkat", reinterpret_cast<const void*>(&WatchedUnlinkat)}, Group::kFiles},
        {{"mkdir", reinterpret_cast<const void*>(&WatchedMkdir)}, Group::kFiles},
        {{"mkdirat", reinterpret_cast<const void*>(&WatchedMkdirat)}, Group::kFiles},
        {{"rmdir", reinterpret_cast<const void*>(&WatchedRmdir)}, Group::kFiles},
        {{"link", reinterpret_cast<const void*>(&WatchedLink)}, Group::kFiles},
        {{"symlink", reinterpret_cast<const void*>(&WatchedSymlink)}, Group::kFiles},
        {{"mkstemp", reinterpret_cast<const void*>(&WatchedMkstemp)}, Group::kFiles},
        {{"mkstemp64", reinterpret_cast<const void*>(&WatchedMkstemp)}, Group::kFiles},
        {{"mkostemp", reinterpret_cast<const void*>(&WatchedMkostemp)}, Group::kFiles},
        {{"mkostemp64", reinterpret_cast<const void*>(&WatchedMkostemp)}, Group::kFiles},
        {{"mkstemps", reinterpret_cast<const void*>(&WatchedMkstemps)}, Group::kFiles},
        {{"mkstemps64", reinterpret_cast<const void*>(&WatchedMkstemps)}, Group::kFiles},
        {{"mkdtemp", reinterpret_cast<const void*>(&WatchedMkdtemp)}, Group::kFiles},
        {{"tmpfile", reinterpret_cast<const void*>(&WatchedTmpfile)}, Group::kFiles},
        {{"tmpfile64", reinterpret_cast<const void*>(&WatchedTmpfile)}, Group::kFiles},
        {{"_ZNSt13basic_filebufIcSt11char_traitsIcEE4openEPKcSt13_Ios_Openmode",
          reinterpret_cast<const void*>(&WatchedFilebufOpen)},
         Group::kFiles},
        {{"_ZNSt14basic_ofstreamIcSt11char_traitsIcEEC1EPKcSt13_Ios_Openmode",
          reinterpret_cast<const void*>(&WatchedOfstreamMake)},
         Group::kFiles},
        {{"_ZNSt14basic_ofstreamIcSt11char_traitsIcEEC1ERKNSt7__cxx1112basic_stringIcS1_"
          "SaIcEEESt13_Ios_Openmode",
          reinterpret_cast<const void*>(&WatchedOfstreamMakeFromString)},
         Group::kFiles},
        {{"_ZNSt13basic_fstreamIcSt11char_traitsIcEEC1EPKcSt13_Ios_Openmode",
          reinterpret_cast<const void*>(&WatchedFstreamMake)},
         Group::kFiles},
        {{"_ZNSt13basic_fstreamIcSt11char_traitsIcEEC1ERKNSt7__cxx1112basic_stringIcS1_SaIcEEESt13_"
          "Ios_Openmode",
          reinterpret_cast<const void*>(&WatchedFstreamMakeFromString)},
         Group::kFiles},
        {{"_ZNSt14basic_ofstreamIcSt11char_traitsIcEE4openEPKcSt13_Ios_Openmode",
          reinterpret_cast<const void*>(&WatchedOfstreamOpen)},
         Group::kFiles},
        {{"_ZNSt13basic_fstreamIcSt11char_traitsIcEE4openEPKcSt13_Ios_Openmode",
          reinterpret_cast<const void*>(&WatchedFstreamOpen)},
         Group::kFiles},

        {{"time", reinterpret_cast<const void*>(&WatchedTime)}, Group::kClock},
        {{"localtime", reinterpret_cast<const void*>(&WatchedLocaltime)}, Group::kClock},
        {{"localtime_r", reinterpret_cast<const void*>(&WatchedLocaltimeR)}, Group::kClock},
        {{"gettimeofday", reinterpret_cast<const void*>(&WatchedGettimeofday)}, Group::kClock},
        {{"clock_gettime", reinterpret_cast<const void*>(&WatchedClockGettime)}, Group::kClock},
    };
    return recorders;
}

}  // namespace vekWatch::records
