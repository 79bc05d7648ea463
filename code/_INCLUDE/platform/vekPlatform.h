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
    int hour;  // 0 to 23
    int minute;
    int second;
};
// The local date and time (GetLocalTime).
LocalTime Now();

// ---- files ------------------------------------------------------------------

// True when a file or folder of that name exists (GetFileAttributesA);
// when not, the reason is kept.
bool PathExists(const char* path);

// An open file: a descriptor on POSIX, a HANDLE on Win32. Owned by whoever
// opened it, who closes it with Close.
typedef intptr_t File;
const File kNoFile = -1;  // also INVALID_HANDLE_VALUE's value

// Opens an existing regular file for reading; kNoFile for anything else.
File OpenForReading(const char* path);

// Opens an existing file for writing wherever opening it to be emptied and
// written (fopen mode "w") would succeed, but empties nothing: the file
// stays the same file, with its owner, permissions or attributes, security,
// links and other names. A symbolic link is followed. With create, a name
// nothing has is made a file, with createMode's permission bits under the
// umask on POSIX (ignored on Win32), and *created is set. A file that nobody
// may write (no write permission bit; the read-only attribute) is refused,
// even to root, and so is a target that could block a writer or never take
// a text whole (a FIFO, a socket): refused at once, never waited for.
File OpenForOverwrite(const char* path, bool create, uint32_t createMode, bool* created);

enum class CreateResult {
    kCreated,
    kNameTaken,   // a file or folder has the name; try another
    kNotAllowed,  // the folder takes no new names (permissions, a read-only medium, a name too long)
    kFailed,      // anything else, a full disk among them
};
// Makes a new file for reading and writing only when nothing has its name
// (O_CREAT | O_EXCL; CREATE_NEW): it never opens or replaces a file of
// anyone's. Its permission bits are mode under the umask (POSIX).
File CreateExclusive(const char* path, uint32_t mode, CreateResult* result);

// The name of the file path finally names, its symbolic links followed
// (the file need not exist: a dangling link gives the name it points to).
// False, with the reason kept, for a loop of links or a name over size - 1.
bool FinalName(const char* path, char* name, size_t size);

// An exclusive lock on the open file, held until it is closed, shared by
// every name of the file: with wait, waits for another holder to close it;
// without, false at once while another holds it. False too for a file that
// takes no lock. On Win32 it covers one byte far past any text, so reads
// and writes are never refused by it.
bool Lock(File file, bool wait);

// True while path still names the open file (the same file, not another
// made under its name since it was opened).
bool IsNamed(File file, const char* path);

// True when a new file put under the open file's name by ReplaceWith would
// leave that name the file it was: a regular file with this one name.
bool ReplaceableByRename(File file);

// Gives the new file made to replace target what target has that a rename
// would lose: owner and permission bits on POSIX (on Win32 ReplaceWith
// keeps the attributes and security itself). False when the owner cannot
// be given; then replace the file's text in place instead.
bool TakeLikeness(File replacement, File target);

// Writes what the system holds of the file to its disk (fsync, FlushFileBuffers).
bool FlushToDisk(File file);

// Puts the file replacement (named replacementName) under the name target,
// at once and whole (rename; ReplaceFileA over an existing target,
// MoveFileExA for a new one), and writes the folder's change to its disk
// where that is asked separately. Closes both files, before or after the
// rename as the system needs, and sets them to kNoFile (targetFile may be
// kNoFile already). False when it cannot: then the target is as it was and
// replacementName still names the new text, for the caller to write in
// place (RenameRefusedHere) or remove; files the system needed closed for
// the rename (Win32) are closed and kNoFile, the others stay open and locked.
bool ReplaceWith(File* replacement, const char* replacementName, File* targetFile,
                 const char* target, bool targetExists);

// True when the last failure was ReplaceWith's and a rename can never put a
// file under that name (a target that is a mount point, bind-mounted as a
// container's volume is: EBUSY; another file system: EXDEV;
// ERROR_NOT_SAME_DEVICE, or a replaced file Windows cannot move aside).
bool RenameRefusedHere();

// Sets aside room on the disk for size bytes of the regular file, so that
// writing it up to that size cannot fail for want of room, and leaves its
// text as it is: Linux fallocate(FALLOC_FL_KEEP_SIZE) keeps its size too;
// Win32 sets its end of file there (SetEndOfFile) when that is further,
// the new bytes zero until written. False with the reason kept when there
// is no room; true with *reserved false where the file system sets no room
// aside (fallocate not supported).
bool Reserve(File file, int64_t size, bool* reserved);
// Makes a regular file size bytes long: cut, or extended by zeros.
bool SetSize(File file, int64_t size);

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
// Removes path, which names the open file, and closes the file, so that
// nobody can take its lock between the two: on POSIX the name goes first;
// on Win32, where an open file keeps its name, the file is closed first.
void RemoveOpenFile(File* file, const char* path);

// Why the last call of this seam that failed did, in the system's words
// (strerror, FormatMessageA), or "" before any failure. After Save or
// backup_file answered 0 it names the failure that made them.
const char* LastErrorText();
// Keeps why, a refusal of the caller's own, as the last failure's reason.
void Refuse(const char* why);
// Sets the system's own error value (errno; GetLastError) to the last
// failure's, so that a caller that cannot reach this seam (a host, across
// the plug-in's boundary) finds the reason there; a refusal of the seam's
// own reads as EINVAL, ERROR_INVALID_PARAMETER.
void HandBackLastError();

// The line break a text-mode stream writes for '\n': "\r\n" on Win32.
const char* TextLineBreak();

}  // namespace vekPlatform

#endif  // VEK_PLATFORM_H
