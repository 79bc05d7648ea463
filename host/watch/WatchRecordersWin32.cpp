// The recorders of the Win32 side: the C runtime's heap, file and clock
// functions (the UCRT's and msvcrt's names), the C++ runtimes' operator new
// and delete, and kernel32's file and clock functions, as a 32-bit DLL
// imports them.
//
// Each passes its call on to the function the DLL's slot held (kept by
// ReplaceImports): the DLL's C runtime need not be the host's, and a block
// must go back to the heap that gave it. The calling conventions are the
// imported functions' own: __cdecl for the C and C++ runtimes, WINAPI
// (__stdcall) for kernel32; a recorder of the wrong one would leave the
// stack unbalanced at every call.
#include <windows.h>

#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "watch/WatchRecords.h"

namespace vekWatch::records {

namespace {

// This has to be a macro: __builtin_return_address(0) answers for the function it is expanded in,
// so inside a recorder it is the place in the DLL that made the call. Moved into a helper
// function, it could name the recorder instead. For the same reason the recorders pass the address
// on to Note, Given and Taking rather than let those look it up.
#define VEK_WATCH_CALLER __builtin_return_address(0)

// One function the DLL imported, each recorder's own.
enum Id {
    // Each value is both an index into original and, for the recorders that are templates, the
    // template argument. Imports that share a signature, such as kMsvcNew and kGnuNew, thus get an
    // instantiation each and never call through one another's slot.
    kMalloc,
    kCalloc,
    kRealloc,
    kFree,
    kStrdup,
    kStrdupOld,
    kMsvcNew,
    kMsvcNewArray,
    kMsvcNewNothrow,
    kMsvcNewArrayNothrow,
    kMsvcDelete,
    kMsvcDeleteArray,
    kMsvcSizedDelete,
    kMsvcSizedDeleteArray,
    kGnuNew,
    kGnuNewArray,
    kGnuDelete,
    kGnuDeleteArray,
    kGnuSizedDelete,
    kGnuSizedDeleteArray,
    kGlobalAlloc,
    kGlobalFree,
    kFopen,
    kFopenS,
    kFsopen,
    kWfopen,
    kFreopen,
    kOpen,
    kSopen,
    kSopenS,
    kCreat,
    kRename,
    kWrename,
    kRemove,
    kWremove,
    kUnlink,
    kWunlink,
    kChmod,
    kStat,
    kStat32,
    kStat64,
    kStati64,
    kStat32i64,
    kStat64i32,
    kAccess,
    kAccessS,
    kWaccess,
    kCreateFileA,
    kCreateFileW,
    kCopyFileA,
    kCopyFileW,
    kCopyFileExA,
    kCopyFileExW,
    kMoveFileA,
    kMoveFileW,
    kMoveFileExA,
    kMoveFileExW,
    kReplaceFileA,
    kReplaceFileW,
    kDeleteFileA,
    kDeleteFileW,
    kSetFileAttributesA,
    kSetFileAttributesW,
    kGetFileAttributesA,
    kGetFileAttributesW,
    kGetFileAttributesExA,
    kGetFileAttributesExW,
    kFindFirstFileA,
    kFindFirstFileW,
    kTime,
    kTime32,
    kTime64,
    kLocaltime,
    kLocaltime32,
    kLocaltime64,
    kLocaltime32S,
    kLocaltime64S,
    kGetLocalTime,
    kGetSystemTime,
    kGetSystemTimeAsFileTime,
    kGetSystemTimePreciseAsFileTime,
    // Not a function but the size of original, so new ids go above it.
    kIdCount
};

// One slot for each Id, null until it is filled through the address that Watch puts into the
// Recorder. The recorders only read it, by way of Real.
const void* original[kIdCount];

// Turns a slot back into a callable function. F must spell out the import's exact signature and
// calling convention, as the cast checks neither, and the slot must be filled before its recorder
// can run, since an empty one is not tested for.
template <typename F>
F Real(Id id) {
    // The const_cast comes first because reinterpret_cast may not remove const.
    return reinterpret_cast<F>(const_cast<void*>(original[id]));
}

// kernel32's last error as the DLL's call leaves it, whatever recording did.
class KeepLastError {
public:
    // The value is taken at construction, so the object must be declared before the first step
    // that could change the error, and after the real call if that call's error is the one to
    // keep.
    KeepLastError() : error_(GetLastError()) {}
    // As a destructor this runs on every way out of the scope: an early return, a caught exception
    // or the plain end.
    ~KeepLastError() { SetLastError(error_); }
    // A copy would restore the same error a second time, at a moment of its own, over whatever had
    // been set in between.
    KeepLastError(const KeepLastError&) = delete;
    KeepLastError& operator=(const KeepLastError&) = delete;

private:
    DWORD error_;
};

// Gives the UTF-8 form of a wide name in two passes, one to measure and one to convert. Null and
// failure yield a text in brackets, so the caller always has something to record.
std::string Narrow(const wchar_t* text) {
    if (text == nullptr) return "(null)";
    // With the length given as -1 the count includes the terminating null: L"a.txt" measures 6
    // bytes, and an empty name 1.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // WideCharToMultiByte reports failure as 0. Leaving here also keeps the subtraction below from
    // going under zero.
    if (bytes <= 0) return "(a name not in UTF-16)";
    std::string narrow(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &narrow[0], bytes, nullptr, nullptr);
    // Cuts off the null that the conversion wrote as a character of the string: 6 bytes for
    // "a.txt" become a string of 5.
    narrow.resize(static_cast<std::size_t>(bytes) - 1);
    return narrow;
}

// The step between the file recorders and FileCall. Here writes means that the call may create,
// change, rename or remove what the path names, and opens that it opens or copies the content
// rather than acting on the name or attributes alone.
void Note(const char* call, const char* path, bool writes, bool opens, const void* caller) {
    KeepLastError keep;
    FileCall(call, path, writes, opens, caller);
}

// The overload for wide names, chosen by the type of path, which lets the templates below call
// Note alike for both character widths.
void Note(const char* call, const wchar_t* path, bool writes, bool opens, const void* caller) {
    KeepLastError keep;
    try {
        // The converted name is a temporary that lives until FileCall returns. Narrow allocates
        // and so can throw; the catch gives up the record rather than let an exception unwind into
        // the DLL, and the real call still follows.
        FileCall(call, Narrow(path).c_str(), writes, opens, caller);
    } catch (...) {}
}

// ---- the heap ----------------------------------------------------------------

using AllocFn = void*(__cdecl*)(size_t);
using FreeFn = void(__cdecl*)(void*);

// The pattern of the allocating recorders: the real function first, since the address is known
// only afterwards, then Given with the block, the size asked for and the caller. A failed malloc
// reaches Given as a null block.
void* __cdecl WatchedMalloc(size_t size) {
    void* block = Real<AllocFn>(kMalloc)(size);
    Given(block, size, VEK_WATCH_CALLER);
    return block;
}

void* __cdecl WatchedCalloc(size_t count, size_t size) {
    void* block = Real<void*(__cdecl*)(size_t, size_t)>(kCalloc)(count, size);
    // The product can wrap in 32 bits, for instance 0x10000 times 0x10000 to 0, but calloc answers
    // such a request with null. For a block that was really given the product is exact.
    Given(block, count * size, VEK_WATCH_CALLER);
    return block;
}

void* __cdecl WatchedRealloc(void* block, size_t size) {
    // The old block is taken off the record before the real realloc runs: once that has released
    // the address, another thread may be given the same one and record it. If Taking refuses, the
    // heap never sees the pointer and the DLL gets null, as from a failed realloc. A null block is
    // a plain allocation with nothing to take.
    if (block != nullptr && !Taking(block, "realloc", VEK_WATCH_CALLER)) return nullptr;
    void* moved = Real<void*(__cdecl*)(void*, size_t)>(kRealloc)(block, size);
    // Null has two meanings here. With a size other than 0 the request failed and the old block is
    // still allocated, so it goes back on the record. With size 0 realloc has freed the block, and
    // it must stay off.
    if (moved == nullptr && block != nullptr && size != 0) {
        Given(block, size, VEK_WATCH_CALLER);  // refused: the old block stays the plug-in's
        return nullptr;
    }
    Given(moved, size, VEK_WATCH_CALLER);
    return moved;
}

// Taking comes before the real free for the same reason as in realloc, and its answer decides
// whether the heap is called at all. On false the block is left unfreed.
void __cdecl WatchedFree(void* block) {
    if (Taking(block, "free", VEK_WATCH_CALLER)) Real<FreeFn>(kFree)(block);
}

// Serves both _strdup and strdup, which a DLL may import under either name; id selects the slot.
template <Id id>
char* __cdecl WatchedStrdup(const char* text) {
    char* copy = Real<char*(__cdecl*)(const char*)>(id)(text);
    // The size is worked out from the copy, with the terminating null: "gain" counts as 5 bytes. A
    // failed copy is skipped because strlen cannot take null.
    if (copy != nullptr) Given(copy, strlen(copy) + 1, VEK_WATCH_CALLER);
    return copy;
}

// Serves operator new and new[] of both C++ runtimes. When the real operator throws, the exception
// passes straight through and Given is not reached, as there is no block to record.
template <Id id>
void* __cdecl WatchedNew(size_t size) {
    void* block = Real<AllocFn>(id)(size);
    Given(block, size, VEK_WATCH_CALLER);
    return block;
}

// The operator's second parameter is a reference to std::nothrow_t, which is passed as an address,
// so a plain pointer stands for it here and is handed on unread.
template <Id id>
void* __cdecl WatchedNewNothrow(size_t size, const void* nothrow) {
    void* block = Real<void*(__cdecl*)(size_t, const void*)>(id)(size, nothrow);
    Given(block, size, VEK_WATCH_CALLER);
    return block;
}

// Both the plain and the array forms are recorded as "operator delete"; the difference lies in id,
// which sends the block to the matching real function.
template <Id id>
void __cdecl WatchedDelete(void* block) {
    if (Taking(block, "operator delete", VEK_WATCH_CALLER)) Real<FreeFn>(id)(block);
}

// The size is only handed on to the real operator; Taking is not told of it.
template <Id id>
void __cdecl WatchedSizedDelete(void* block, size_t size) {
    if (Taking(block, "operator delete", VEK_WATCH_CALLER))
        Real<void(__cdecl*)(void*, size_t)>(id)(block, size);
}

// kernel32's global memory, the SDK's tracked blocks on Windows. A block is
// known by the address GlobalLock gives, which is the one the plug-in uses
// and reports to the leak tracker; a fixed block's handle is that address.
void* LockedAddress(HGLOBAL handle) {
    // For a movable block the handle is not an address, and only GlobalLock gives one. The lock is
    // undone at once, so the lock count ends as it was found. Null means the handle has no memory
    // to point to, and then there is no lock to undo.
    void* block = GlobalLock(handle);
    if (block != nullptr) GlobalUnlock(handle);
    return block;
}

HGLOBAL WINAPI WatchedGlobalAlloc(UINT flags, SIZE_T size) {
    HGLOBAL handle = Real<HGLOBAL(WINAPI*)(UINT, SIZE_T)>(kGlobalAlloc)(flags, size);
    if (handle != nullptr) {
        // Declared after the real GlobalAlloc, so the error it keeps is the one that call left. It
        // is needed because GlobalLock and GlobalUnlock set the last error themselves.
        KeepLastError keep;
        Given(LockedAddress(handle), size, VEK_WATCH_CALLER);
    }
    return handle;
}

// A refused free answers as GlobalFree does when it fails: the handle.
HGLOBAL WINAPI WatchedGlobalFree(HGLOBAL handle) {
    if (handle != nullptr) {
        // The scope ends before the real GlobalFree below, so that an error set there does reach
        // the DLL. Were keep to live until the end of the function, it would wipe that error out.
        KeepLastError keep;
        void* block = LockedAddress(handle);
        // A handle without an address cannot be looked up and goes straight to the real function,
        // which judges it.
        if (block != nullptr && !Taking(block, "GlobalFree", VEK_WATCH_CALLER)) return handle;
    }
    return Real<HGLOBAL(WINAPI*)(HGLOBAL)>(kGlobalFree)(handle);
}

// ---- files: the C runtime ----------------------------------------------------

bool ModeWrites(const char* mode) {
    return mode != nullptr && (strchr(mode, 'w') != nullptr || strchr(mode, 'a') != nullptr ||
                               strchr(mode, '+') != nullptr);
}

bool ModeWrites(const wchar_t* mode) {
    return mode != nullptr && (wcschr(mode, L'w') != nullptr || wcschr(mode, L'a') != nullptr ||
                               wcschr(mode, L'+') != nullptr);
}

// _O_RDONLY is 0 and cannot be tested as a bit, so reading is what remains when none of these is
// set. _O_CREAT counts as writing even when the file is opened for reading, since the call may
// create it.
bool FlagsWrite(int flags) {
    return (flags & (_O_WRONLY | _O_RDWR | _O_CREAT | _O_TRUNC | _O_APPEND)) != 0;
}

// Puts the mode into the recorded name of the call, so that it reads like source: fopen("rb").
std::string ModeCall(const char* name, const std::string& mode) {
    return std::string(name) + "(\"" + mode + "\")";
}

FILE* __cdecl WatchedFopen(const char* path, const char* mode) {
    // Noted before the real call, so an open that fails is on record too. A null mode is shown as
    // empty, because a std::string cannot be built from null; the real function still receives the
    // null itself.
    Note(ModeCall("fopen", mode != nullptr ? mode : "").c_str(), path, ModeWrites(mode), true,
         VEK_WATCH_CALLER);
    return Real<FILE*(__cdecl*)(const char*, const char*)>(kFopen)(path, mode);
}

int __cdecl WatchedFopenS(FILE** stream, const char* path, const char* mode) {
    Note(ModeCall("fopen_s", mode != nullptr ? mode : "").c_str(), path, ModeWrites(mode), true,
         VEK_WATCH_CALLER);
    return Real<int(__cdecl*)(FILE**, const char*, const char*)>(kFopenS)(stream, path, mode);
}

FILE* __cdecl WatchedFsopen(const char* path, const char* mode, int share) {
    Note(ModeCall("_fsopen", mode != nullptr ? mode : "").c_str(), path, ModeWrites(mode), true,
         VEK_WATCH_CALLER);
    return Real<FILE*(__cdecl*)(const char*, const char*, int)>(kFsopen)(path, mode, share);
}

FILE* __cdecl WatchedWfopen(const wchar_t* path, const wchar_t* mode) {
    // Narrow accepts null, so no test is needed here; a null mode is recorded as "(null)".
    Note(ModeCall("_wfopen", Narrow(mode)).c_str(), path, ModeWrites(mode), true, VEK_WATCH_CALLER);
    return Real<FILE*(__cdecl*)(const wchar_t*, const wchar_t*)>(kWfopen)(path, mode);
}

FILE* __cdecl WatchedFreopen(const char* path, const char* mode, FILE* stream) {
    // With a null path freopen changes the mode of the stream it is given and names no file, so
    // there is nothing to record.
    if (path != nullptr)
        Note(ModeCall("freopen", mode != nullptr ? mode : "").c_str(), path, ModeWrites(mode), true,
             VEK_WATCH_CALLER);
    return Real<FILE*(__cdecl*)(const char*, const char*, FILE*)>(kFreopen)(path, mode, stream);
}

// The permission argument is read only when the flags create: a caller
// that does not create need not pass it.
int __cdecl WatchedOpen(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const int permission = (flags & _O_CREAT) != 0 ? va_arg(arguments, int) : 0;
    va_end(arguments);
    Note("_open", path, FlagsWrite(flags), true, VEK_WATCH_CALLER);
    // The permission is passed even when it is 0 and unused. Under __cdecl the caller clears the
    // stack, so an argument that the function does not read does no harm.
    return Real<int(__cdecl*)(const char*, int, ...)>(kOpen)(path, flags, permission);
}

int __cdecl WatchedSopen(const char* path, int flags, int share, ...) {
    va_list arguments;
    va_start(arguments, share);
    const int permission = (flags & _O_CREAT) != 0 ? va_arg(arguments, int) : 0;
    va_end(arguments);
    Note("_sopen", path, FlagsWrite(flags), true, VEK_WATCH_CALLER);
    return Real<int(__cdecl*)(const char*, int, int, ...)>(kSopen)(path, flags, share, permission);
}

// Unlike _sopen this takes a fixed list of arguments, the permission always among them, so it can
// be passed on without looking at the flags.
int __cdecl WatchedSopenS(int* handle, const char* path, int flags, int share, int permission) {
    Note("_sopen_s", path, FlagsWrite(flags), true, VEK_WATCH_CALLER);
    return Real<int(__cdecl*)(int*, const char*, int, int, int)>(kSopenS)(handle, path, flags,
                                                                          share, permission);
}

int __cdecl WatchedCreat(const char* path, int permission) {
    // _creat makes a new file or empties an existing one, so it is a write whatever the
    // permission.
    Note("_creat", path, true, true, VEK_WATCH_CALLER);
    return Real<int(__cdecl*)(const char*, int)>(kCreat)(path, permission);
}

template <Id id, typename Char>
int __cdecl WatchedRename(const Char* from, const Char* to) {
    const char* call = sizeof(Char) == 1 ? "rename" : "_wrename";
    // Both names count as written, since the old one disappears and the new one appears. Two
    // records let each path be judged by itself.
    Note((std::string(call) + " (from)").c_str(), from, true, false, VEK_WATCH_CALLER);
    Note((std::string(call) + " (to)").c_str(), to, true, false, VEK_WATCH_CALLER);
    return Real<int(__cdecl*)(const Char*, const Char*)>(id)(from, to);
}

// The calls that name one path and pass on what they were given.
template <Id id, typename Char, typename... Rest>
int __cdecl WatchedPathCall(const Char* path, Rest... rest) {
    // The name and the kind of access depend on id alone, so each instantiation always records the
    // same call. Rest is spelled out in the table in Recorders: an int for _chmod and _access, a
    // void* for the _stat family, whose differing result structures are never looked into here.
    const char* call = "";
    bool writes = false;
    switch (id) {
    case kRemove:
        call = "remove";
        writes = true;
        break;
    case kWremove:
        call = "_wremove";
        writes = true;
        break;
    case kUnlink:
        call = "_unlink";
        writes = true;
        break;
    case kWunlink:
        call = "_wunlink";
        writes = true;
        break;
    case kChmod:
        call = "_chmod";
        writes = true;
        break;
    case kStat: call = "_stat"; break;
    case kStat32: call = "_stat32"; break;
    case kStat64: call = "_stat64"; break;
    case kStati64: call = "_stati64"; break;
    case kStat32i64: call = "_stat32i64"; break;
    case kStat64i32: call = "_stat64i32"; break;
    case kAccess: call = "_access"; break;
    case kAccessS: call = "_access_s"; break;
    case kWaccess: call = "_waccess"; break;
    // An id without a case would be recorded with an empty name and as reading, so a new one needs
    // its case above as well as its entry in Recorders.
    default: break;
    }
    Note(call, path, writes, false, VEK_WATCH_CALLER);
    return Real<int(__cdecl*)(const Char*, Rest...)>(id)(path, rest...);
}

// ---- files: kernel32 ---------------------------------------------------------

bool CreateWrites(DWORD access, DWORD disposition, DWORD flags) {
    // DELETE is among them because a handle with that right can be used to remove or rename the
    // file.
    const DWORD writing = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE;
    // The dispositions are plain numbers and not bits, hence a comparison for each. OPEN_EXISTING
    // is the one left out, as it neither creates nor empties.
    return (access & writing) != 0 || disposition == CREATE_NEW || disposition == CREATE_ALWAYS ||
           disposition == OPEN_ALWAYS || disposition == TRUNCATE_EXISTING ||
           (flags & FILE_FLAG_DELETE_ON_CLOSE) != 0;
}

template <Id id, typename Char>
HANDLE WINAPI WatchedCreateFile(const Char* path, DWORD access, DWORD share,
                                LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                HANDLE model) {
    Note(sizeof(Char) == 1 ? "CreateFileA" : "CreateFileW", path,
         CreateWrites(access, disposition, flags), true, VEK_WATCH_CALLER);
    return Real<HANDLE(WINAPI*)(const Char*, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD,
                                HANDLE)>(id)(path, access, share, security, disposition, flags,
                                             model);
}

template <Id id, typename Char>
BOOL WINAPI WatchedCopyFile(const Char* from, const Char* to, BOOL failIfExists) {
    const std::string call = sizeof(Char) == 1 ? "CopyFileA" : "CopyFileW";
    // The source is only read while the target is written, so the two paths are recorded with
    // different rights. Both count as opened, since a copy goes through their contents.
    Note((call + " (from)").c_str(), from, false, true, VEK_WATCH_CALLER);
    Note((call + " (to)").c_str(), to, true, true, VEK_WATCH_CALLER);
    return Real<BOOL(WINAPI*)(const Char*, const Char*, BOOL)>(id)(from, to, failIfExists);
}

// As WatchedCopyFile, with the progress routine, its data and the cancel flag handed on untouched:
// the real function calls the DLL's routine directly.
template <Id id, typename Char>
BOOL WINAPI WatchedCopyFileEx(const Char* from, const Char* to, LPPROGRESS_ROUTINE progress,
                              void* data, BOOL* cancel, DWORD flags) {
    const std::string call = sizeof(Char) == 1 ? "CopyFileExA" : "CopyFileExW";
    Note((call + " (from)").c_str(), from, false, true, VEK_WATCH_CALLER);
    Note((call + " (to)").c_str(), to, true, true, VEK_WATCH_CALLER);
    return Real<BOOL(WINAPI*)(const Char*, const Char*, LPPROGRESS_ROUTINE, void*, BOOL*, DWORD)>(
        id)(from, to, progress, data, cancel, flags);
}

template <Id id, typename Char>
BOOL WINAPI WatchedMoveFile(const Char* from, const Char* to) {
    const std::string call = sizeof(Char) == 1 ? "MoveFileA" : "MoveFileW";
    // A move takes the source's name away, so the source is a write here, unlike in a copy.
    Note((call + " (from)").c_str(), from, true, false, VEK_WATCH_CALLER);
    Note((call + " (to)").c_str(), to, true, false, VEK_WATCH_CALLER);
    return Real<BOOL(WINAPI*)(const Char*, const Char*)>(id)(from, to);
}

template <Id id, typename Char>
BOOL WINAPI WatchedMoveFileEx(const Char* from, const Char* to, DWORD flags) {
    const std::string call = sizeof(Char) == 1 ? "MoveFileExA" : "MoveFileExW";
    Note((call + " (from)").c_str(), from, true, false, VEK_WATCH_CALLER);
    // A move to null removes the file when the system restarts.
    if (to != nullptr) Note((call + " (to)").c_str(), to, true, false, VEK_WATCH_CALLER);
    return Real<BOOL(WINAPI*)(const Char*, const Char*, DWORD)>(id)(from, to, flags);
}

template <Id id, typename Char>
BOOL WINAPI WatchedReplaceFile(const Char* replaced, const Char* replacement, const Char* backup,
                               DWORD flags, void* exclude, void* reserved) {
    const std::string call = sizeof(Char) == 1 ? "ReplaceFileA" : "ReplaceFileW";
    Note((call + " (replaced)").c_str(), replaced, true, false, VEK_WATCH_CALLER);
    // The replacement file takes over the name of the replaced one and loses its own, so it is
    // changed as well. The backup is optional and is recorded only when the DLL names one.
    Note((call + " (replacement)").c_str(), replacement, true, false, VEK_WATCH_CALLER);
    if (backup != nullptr)
        Note((call + " (backup)").c_str(), backup, true, false, VEK_WATCH_CALLER);
    return Real<BOOL(WINAPI*)(const Char*, const Char*, const Char*, DWORD, void*, void*)>(id)(
        replaced, replacement, backup, flags, exclude, reserved);
}

template <Id id, typename Char>
BOOL WINAPI WatchedDeleteFile(const Char* path) {
    Note(sizeof(Char) == 1 ? "DeleteFileA" : "DeleteFileW", path, true, false, VEK_WATCH_CALLER);
    return Real<BOOL(WINAPI*)(const Char*)>(id)(path);
}

template <Id id, typename Char>
BOOL WINAPI WatchedSetFileAttributes(const Char* path, DWORD attributes) {
    Note(sizeof(Char) == 1 ? "SetFileAttributesA" : "SetFileAttributesW", path, true, false,
         VEK_WATCH_CALLER);
    return Real<BOOL(WINAPI*)(const Char*, DWORD)>(id)(path, attributes);
}

template <Id id, typename Char>
DWORD WINAPI WatchedGetFileAttributes(const Char* path) {
    Note(sizeof(Char) == 1 ? "GetFileAttributesA" : "GetFileAttributesW", path, false, false,
         VEK_WATCH_CALLER);
    return Real<DWORD(WINAPI*)(const Char*)>(id)(path);
}

// What information points to depends on level, so it travels as a void* and is left to the real
// function.
template <Id id, typename Char>
BOOL WINAPI WatchedGetFileAttributesEx(const Char* path, GET_FILEEX_INFO_LEVELS level,
                                       void* information) {
    Note(sizeof(Char) == 1 ? "GetFileAttributesExA" : "GetFileAttributesExW", path, false, false,
         VEK_WATCH_CALLER);
    return Real<BOOL(WINAPI*)(const Char*, GET_FILEEX_INFO_LEVELS, void*)>(id)(path, level,
                                                                               information);
}

// The pattern is recorded as given, wildcards included. A search goes on by handle, so this first
// call is the one that carries a name. The result is a void* because its structure differs between
// the A and W forms.
template <Id id, typename Char>
HANDLE WINAPI WatchedFindFirstFile(const Char* pattern, void* found) {
    Note(sizeof(Char) == 1 ? "FindFirstFileA" : "FindFirstFileW", pattern, false, false,
         VEK_WATCH_CALLER);
    return Real<HANDLE(WINAPI*)(const Char*, void*)>(id)(pattern, found);
}

// ---- the clock ---------------------------------------------------------------

// 100-nanosecond ticks from 1601 to 1970.
constexpr int64_t kTicksTo1970 = 116444736000000000LL;

// ClockRead decides between the real clock and the set one, here and in the other clock recorders.
// Seconds is the width the import uses, 32 or 64 bits, and must match it: a 64-bit value stored
// through a pointer to 32 bits would overwrite what lies behind it.
template <Id id, typename Seconds>
Seconds __cdecl WatchedTime(Seconds* out) {
    if (!ClockRead()) return Real<Seconds(__cdecl*)(Seconds*)>(id)(out);
    const Seconds now = static_cast<Seconds>(SetSeconds());
    // time hands its result over twice, and either way may be the one the DLL uses; out may be
    // null.
    if (out != nullptr) *out = now;
    return now;
}

// While the set clock answers, the parts come from SetParts alone and when is not read.
template <Id id, typename Seconds>
std::tm* __cdecl WatchedLocaltime(const Seconds* when) {
    if (!ClockRead()) return Real<std::tm*(__cdecl*)(const Seconds*)>(id)(when);
    // The DLL keeps the returned pointer after the call, so the parts cannot live on the stack.
    // One buffer for each thread, as in the C runtime, keeps threads from overwriting each other;
    // the next call on the same thread reuses it.
    static thread_local std::tm parts;
    SetParts(&parts);
    return &parts;
}

template <Id id, typename Seconds>
int __cdecl WatchedLocaltimeS(std::tm* parts, const Seconds* when) {
    // A null parts goes to the real function, which answers it with its own error; SetParts
    // therefore always has somewhere to write.
    if (!ClockRead() || parts == nullptr)
        return Real<int(__cdecl*)(std::tm*, const Seconds*)>(id)(parts, when);
    SetParts(parts);
    return 0;
}

// Fills a structure from the set time and does not touch the machine's clock, though kernel32 has
// a function of the same name. Calls from this namespace find both, and this one wins because it
// takes a non-const pointer exactly; a call with a const SYSTEMTIME* would reach kernel32's.
void SetSystemTime(SYSTEMTIME* time) {
    const LocalTime& set = SetTime();
    // Whole days since 1 January 1970, needed only for the day of the week; the date itself is
    // copied from the set time.
    const int64_t days = static_cast<int64_t>(SetSeconds()) / 86400;
    time->wYear = static_cast<WORD>(set.year);
    // SYSTEMTIME counts months from 1, and the set month is copied without a shift, so it has to
    // count the same way.
    time->wMonth = static_cast<WORD>(set.month);
    // Sunday is 0, so day 0 must give 4: (0 + 11) % 7 is 4, and day 3 gives 14 % 7, a Sunday. The
    // 11 is 4 plus a full week, which keeps the sum positive when the remainder is negative.
    time->wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);  // 1 January 1970 was a Thursday
    time->wDay = static_cast<WORD>(set.day);
    time->wHour = static_cast<WORD>(set.hour);
    time->wMinute = static_cast<WORD>(set.minute);
    time->wSecond = static_cast<WORD>(set.second);
    // The set time has whole seconds only. The field is still written, as the DLL's structure may
    // hold anything before the call.
    time->wMilliseconds = 0;
}

void WINAPI WatchedGetLocalTime(SYSTEMTIME* time) {
    // A null time is left to the real function. Returning its call is allowed because both
    // functions return void.
    if (!ClockRead() || time == nullptr)
        return Real<void(WINAPI*)(SYSTEMTIME*)>(kGetLocalTime)(time);
    SetSystemTime(time);
}

// The set local time is taken as UTC, as for the C runtime's seconds.
void WINAPI WatchedGetSystemTime(SYSTEMTIME* time) {
    if (!ClockRead() || time == nullptr)
        return Real<void(WINAPI*)(SYSTEMTIME*)>(kGetSystemTime)(time);
    SetSystemTime(time);
}

// Serves the plain and the precise import alike; with the set clock both answer in whole seconds.
template <Id id>
void WINAPI WatchedGetSystemTimeAsFileTime(FILETIME* time) {
    if (!ClockRead() || time == nullptr) return Real<void(WINAPI*)(FILETIME*)>(id)(time);
    // Worked in 64 bits, as ticks in a signed 32-bit number would overflow after 214 seconds. With
    // 86400 set seconds the result is 864000000000 + 116444736000000000 = 116445600000000000.
    const uint64_t ticks =
        static_cast<uint64_t>(static_cast<int64_t>(SetSeconds()) * 10000000LL + kTicksTo1970);
    // FILETIME holds the count as two 32-bit halves: the cast keeps the low one, the shift below
    // brings down the high one.
    time->dwLowDateTime = static_cast<DWORD>(ticks);
    time->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

#undef VEK_WATCH_CALLER

// Builds one entry of the table: the import's name, the recorder that takes its place and the slot
// for the real function. The slot's address stays valid because original lasts as long as the
// module.
template <typename F>
Recorder Watch(const char* name, F* recorder, Id id, Group group) {
    return Recorder{{name, reinterpret_cast<const void*>(recorder), &original[id]}, group};
}

}  // namespace

// The list is built at the first call and the same one is returned ever after, so callers may keep
// the reference.
const std::vector<Recorder>& Recorders() {
    using W = wchar_t;
    // The names must match the DLL's import names to the letter, decoration included. For a
    // template the id is written twice, as its argument and as Watch's, and the two must agree:
    // the recorder calls through the first, while the real function is kept under the second.
    static const std::vector<Recorder> recorders = {
        Watch("malloc", &WatchedMalloc, kMalloc, Group::kHeap),
        Watch("calloc", &WatchedCalloc, kCalloc, Group::kHeap),
        Watch("realloc", &WatchedRealloc, kRealloc, Group::kHeap),
        Watch("free", &WatchedFree, kFree, Group::kHeap),
        Watch("_strdup", &WatchedStrdup<kStrdup>, kStrdup, Group::kHeap),
        Watch("strdup", &WatchedStrdup<kStrdupOld>, kStrdupOld, Group::kHeap),
        // Microsoft's decorated names, as msvcrt and the older runtimes export them.
        Watch("??2@YAPAXI@Z", &WatchedNew<kMsvcNew>, kMsvcNew, Group::kHeap),
        Watch("??_U@YAPAXI@Z", &WatchedNew<kMsvcNewArray>, kMsvcNewArray, Group::kHeap),
        Watch("??2@YAPAXIABUnothrow_t@std@@@Z", &WatchedNewNothrow<kMsvcNewNothrow>,
              kMsvcNewNothrow, Group::kHeap),
        Watch("??_U@YAPAXIABUnothrow_t@std@@@Z", &WatchedNewNothrow<kMsvcNewArrayNothrow>,
              kMsvcNewArrayNothrow, Group::kHeap),
        Watch("??3@YAXPAX@Z", &WatchedDelete<kMsvcDelete>, kMsvcDelete, Group::kHeap),
        Watch("??_V@YAXPAX@Z", &WatchedDelete<kMsvcDeleteArray>, kMsvcDeleteArray, Group::kHeap),
        Watch("??3@YAXPAXI@Z", &WatchedSizedDelete<kMsvcSizedDelete>, kMsvcSizedDelete,
              Group::kHeap),
        Watch("??_V@YAXPAXI@Z", &WatchedSizedDelete<kMsvcSizedDeleteArray>, kMsvcSizedDeleteArray,
              Group::kHeap),
        // libstdc++'s, as a mingw DLL that links it dynamically imports them.
        Watch("_Znwj", &WatchedNew<kGnuNew>, kGnuNew, Group::kHeap),
        Watch("_Znaj", &WatchedNew<kGnuNewArray>, kGnuNewArray, Group::kHeap),
        Watch("_ZdlPv", &WatchedDelete<kGnuDelete>, kGnuDelete, Group::kHeap),
        Watch("_ZdaPv", &WatchedDelete<kGnuDeleteArray>, kGnuDeleteArray, Group::kHeap),
        Watch("_ZdlPvj", &WatchedSizedDelete<kGnuSizedDelete>, kGnuSizedDelete, Group::kHeap),
        Watch("_ZdaPvj", &WatchedSizedDelete<kGnuSizedDeleteArray>, kGnuSizedDeleteArray,
              Group::kHeap),
        Watch("GlobalAlloc", &WatchedGlobalAlloc, kGlobalAlloc, Group::kHeap),
        Watch("GlobalFree", &WatchedGlobalFree, kGlobalFree, Group::kHeap),

        Watch("fopen", &WatchedFopen, kFopen, Group::kFiles),
        Watch("fopen_s", &WatchedFopenS, kFopenS, Group::kFiles),
        Watch("_fsopen", &WatchedFsopen, kFsopen, Group::kFiles),
        Watch("_wfopen", &WatchedWfopen, kWfopen, Group::kFiles),
        Watch("freopen", &WatchedFreopen, kFreopen, Group::kFiles),
        Watch("_open", &WatchedOpen, kOpen, Group::kFiles),
        Watch("_sopen", &WatchedSopen, kSopen, Group::kFiles),
        Watch("_sopen_s", &WatchedSopenS, kSopenS, Group::kFiles),
        Watch("_creat", &WatchedCreat, kCreat, Group::kFiles),
        Watch("rename", &WatchedRename<kRename, char>, kRename, Group::kFiles),
        Watch("_wrename", &WatchedRename<kWrename, W>, kWrename, Group::kFiles),
        Watch("remove", &WatchedPathCall<kRemove, char>, kRemove, Group::kFiles),
        Watch("_wremove", &WatchedPathCall<kWremove, W>, kWremove, Group::kFiles),
        Watch("_unlink", &WatchedPathCall<kUnlink, char>, kUnlink, Group::kFiles),
        Watch("_wunlink", &WatchedPathCall<kWunlink, W>, kWunlink, Group::kFiles),
        Watch("_chmod", &WatchedPathCall<kChmod, char, int>, kChmod, Group::kFiles),
        Watch("_stat", &WatchedPathCall<kStat, char, void*>, kStat, Group::kFiles),
        Watch("_stat32", &WatchedPathCall<kStat32, char, void*>, kStat32, Group::kFiles),
        Watch("_stat64", &WatchedPathCall<kStat64, char, void*>, kStat64, Group::kFiles),
        Watch("_stati64", &WatchedPathCall<kStati64, char, void*>, kStati64, Group::kFiles),
        Watch("_stat32i64", &WatchedPathCall<kStat32i64, char, void*>, kStat32i64, Group::kFiles),
        Watch("_stat64i32", &WatchedPathCall<kStat64i32, char, void*>, kStat64i32, Group::kFiles),
        Watch("_access", &WatchedPathCall<kAccess, char, int>, kAccess, Group::kFiles),
        Watch("_access_s", &WatchedPathCall<kAccessS, char, int>, kAccessS, Group::kFiles),
        Watch("_waccess", &WatchedPathCall<kWaccess, W, int>, kWaccess, Group::kFiles),
        Watch("CreateFileA", &WatchedCreateFile<kCreateFileA, char>, kCreateFileA, Group::kFiles),
        Watch("CreateFileW", &WatchedCreateFile<kCreateFileW, W>, kCreateFileW, Group::kFiles),
        Watch("CopyFileA", &WatchedCopyFile<kCopyFileA, char>, kCopyFileA, Group::kFiles),
        Watch("CopyFileW", &WatchedCopyFile<kCopyFileW, W>, kCopyFileW, Group::kFiles),
        Watch("CopyFileExA", &WatchedCopyFileEx<kCopyFileExA, char>, kCopyFileExA, Group::kFiles),
        Watch("CopyFileExW", &WatchedCopyFileEx<kCopyFileExW, W>, kCopyFileExW, Group::kFiles),
        Watch("MoveFileA", &WatchedMoveFile<kMoveFileA, char>, kMoveFileA, Group::kFiles),
        Watch("MoveFileW", &WatchedMoveFile<kMoveFileW, W>, kMoveFileW, Group::kFiles),
        Watch("MoveFileExA", &WatchedMoveFileEx<kMoveFileExA, char>, kMoveFileExA, Group::kFiles),
        Watch("MoveFileExW", &WatchedMoveFileEx<kMoveFileExW, W>, kMoveFileExW, Group::kFiles),
        Watch("ReplaceFileA", &WatchedReplaceFile<kReplaceFileA, char>, kReplaceFileA,
              Group::kFiles),
        Watch("ReplaceFileW", &WatchedReplaceFile<kReplaceFileW, W>, kReplaceFileW, Group::kFiles),
        Watch("DeleteFileA", &WatchedDeleteFile<kDeleteFileA, char>, kDeleteFileA, Group::kFiles),
        Watch("DeleteFileW", &WatchedDeleteFile<kDeleteFileW, W>, kDeleteFileW, Group::kFiles),
        Watch("SetFileAttributesA", &WatchedSetFileAttributes<kSetFileAttributesA, char>,
              kSetFileAttributesA, Group::kFiles),
        Watch("SetFileAttributesW", &WatchedSetFileAttributes<kSetFileAttributesW, W>,
              kSetFileAttributesW, Group::kFiles),
        Watch("GetFileAttributesA", &WatchedGetFileAttributes<kGetFileAttributesA, char>,
              kGetFileAttributesA, Group::kFiles),
        Watch("GetFileAttributesW", &WatchedGetFileAttributes<kGetFileAttributesW, W>,
              kGetFileAttributesW, Group::kFiles),
        Watch("GetFileAttributesExA", &WatchedGetFileAttributesEx<kGetFileAttributesExA, char>,
              kGetFileAttributesExA, Group::kFiles),
        Watch("GetFileAttributesExW", &WatchedGetFileAttributesEx<kGetFileAttributesExW, W>,
              kGetFileAttributesExW, Group::kFiles),
        Watch("FindFirstFileA", &WatchedFindFirstFile<kFindFirstFileA, char>, kFindFirstFileA,
              Group::kFiles),
        Watch("FindFirstFileW", &WatchedFindFirstFile<kFindFirstFileW, W>, kFindFirstFileW,
              Group::kFiles),

        // msvcrt's time and localtime take 32-bit seconds; the UCRT has
        // only the named widths (its time and localtime are inline).
        Watch("time", &WatchedTime<kTime, int32_t>, kTime, Group::kClock),
        Watch("_time32", &WatchedTime<kTime32, int32_t>, kTime32, Group::kClock),
        Watch("_time64", &WatchedTime<kTime64, int64_t>, kTime64, Group::kClock),
        Watch("localtime", &WatchedLocaltime<kLocaltime, int32_t>, kLocaltime, Group::kClock),
        Watch("_localtime32", &WatchedLocaltime<kLocaltime32, int32_t>, kLocaltime32,
              Group::kClock),
        Watch("_localtime64", &WatchedLocaltime<kLocaltime64, int64_t>, kLocaltime64,
              Group::kClock),
        Watch("_localtime32_s", &WatchedLocaltimeS<kLocaltime32S, int32_t>, kLocaltime32S,
              Group::kClock),
        Watch("_localtime64_s", &WatchedLocaltimeS<kLocaltime64S, int64_t>, kLocaltime64S,
              Group::kClock),
        Watch("GetLocalTime", &WatchedGetLocalTime, kGetLocalTime, Group::kClock),
        Watch("GetSystemTime", &WatchedGetSystemTime, kGetSystemTime, Group::kClock),
        Watch("GetSystemTimeAsFileTime", &WatchedGetSystemTimeAsFileTime<kGetSystemTimeAsFileTime>,
              kGetSystemTimeAsFileTime, Group::kClock),
        Watch("GetSystemTimePreciseAsFileTime",
              &WatchedGetSystemTimeAsFileTime<kGetSystemTimePreciseAsFileTime>,
              kGetSystemTimePreciseAsFileTime, Group::kClock),
    };
    return recorders;
}

}  // namespace vekWatch::records
