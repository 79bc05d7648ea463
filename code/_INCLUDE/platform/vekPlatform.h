// vekPlatform.h - the one seam between the SDK and the operating system.
//
// Two sides implement it, chosen at build time: vekPlatformPosix.cpp and
// vekPlatformWin32.cpp. The calls a test may refuse or watch (memory, clock,
// opening files) are defined by the side in vekPlatformOs (vekPlatformOs.h)
// and reach vekPlatform through one of two fronts: vekPlatformDirect.cpp in
// the plug-in that ships, vekPlatformFaults.cpp in test builds.
//
// Every call is made from the host's one calling thread.
#ifndef VEK_PLATFORM_H
#define VEK_PLATFORM_H

#include <stddef.h>
#include <stdint.h>

namespace vekPlatform {

// ---- memory -----------------------------------------------------------------

// Zero-filled block at an address fixed until FreeBlock; null when refused.
// Win32: GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT) then GlobalLock.
void* AllocBlock(uint32_t size);
// Win32: GlobalHandle, GlobalUnlock, GlobalFree. Null is ignored.
void FreeBlock(void* block);

// Ordinary heap, for parameter records; null when refused.
void* HeapAlloc(size_t size);
void HeapFree(void* block);

// ---- time -------------------------------------------------------------------

struct LocalTime {
    int year;
    int month;  // 1 to 12
    int day;
    int hour;   // 0 to 23
    int minute;
    int second;
};
// The local date and time (GetLocalTime).
LocalTime Now();

// ---- files ------------------------------------------------------------------

// True when a file or folder of that name exists (GetFileAttributesA).
bool PathExists(const char* path);

// An open file: a descriptor on POSIX, a HANDLE on Win32. Owned by whoever
// opened it, who closes it with Close.
typedef intptr_t File;
const File kNoFile = -1;  // also INVALID_HANDLE_VALUE's value

// Opens an existing regular file for reading; kNoFile for anything else.
File OpenForReading(const char* path);

// Opens path for writing wherever opening it to be emptied and written
// (fopen mode "w") would succeed, but empties nothing: the file stays the
// same file, with its owner, permissions or attributes, security, links and
// other names. A symbolic link is followed. When nothing has that name the
// file is made, with createMode's permission bits under the umask on POSIX
// (ignored on Win32), and *created is set. A file that nobody may write (no
// write permission bit; the read-only attribute) is refused, even to root.
File OpenForOverwrite(const char* path, uint32_t createMode, bool* created);

enum class CreateResult {
    kCreated,
    kNameTaken,   // a file or folder has the name; try another
    kNotAllowed,  // the folder takes no new names (permissions, a read-only medium, a name too long)
    kFailed,      // anything else, a full disk among them
};
// Makes a new file for reading and writing, private to this user, only
// when nothing has its name (O_CREAT | O_EXCL; CREATE_NEW): it never opens
// or replaces a file of anyone's.
File CreateExclusive(const char* path, CreateResult* result);

// Size in bytes of a regular file; -1 for anything else (a device, a pipe).
int64_t RegularFileSize(File file);
// POSIX permission bits of an open file (0 on Win32).
uint32_t PermissionBits(File file);

// Bytes read, 0 at the end, -1 on an error.
int32_t Read(File file, void* buffer, uint32_t size);
// True when every byte was written.
bool WriteAll(File file, const void* bytes, uint32_t size);
// Empties a regular file and moves to its start.
bool Empty(File file);
// Moves to the start of the file.
bool Rewind(File file);
// Closes the file; false when the close reported an error. kNoFile is ignored.
bool Close(File file);
// Removes a name; failures are ignored.
void RemoveFile(const char* path);

// The line break a text-mode stream writes for '\n': "\r\n" on Win32.
const char* TextLineBreak();

}  // namespace vekPlatform

#endif  // VEK_PLATFORM_H
