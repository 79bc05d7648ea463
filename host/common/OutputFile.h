// OutputFile.h - the files the host writes: the plan, the page, the JUnit
// report, the autosave file the plug-in's Save makes.
//
// An output is named by the user, who may name an input by mistake (the map
// again, under another name or a link) or something a writer would block
// on for ever (a FIFO nobody reads). Both are refused before anything runs.
// A file the host makes gets explicit permissions: the process's umask may
// be whatever a plug-in set.
#ifndef VEKHOST_COMMON_OUTPUTFILE_H
#define VEKHOST_COMMON_OUTPUTFILE_H

#include <cstdio>
#include <functional>
#include <string>

namespace vekHost {

// Null for a name nothing has, a regular file (or a link to one) and a
// character device (a terminal, the null device); "is a folder" and "is
// not a regular file or a terminal" (a FIFO, a socket, a block device)
// otherwise. Never opens the file, so a FIFO does not block.
const char* NotAnOutputReason(const std::string& path) noexcept;

// True when both names reach one file: by its identity (device and inode;
// volume and file index on Windows), whatever the names and links on the
// way. False when either names nothing.
bool SameFile(const std::string& a, const std::string& b) noexcept;

// The permissions a file the host makes gets: rw-r--r--.
void GiveHostFileMode(const std::string& path) noexcept;

// text as the whole of the file at path, in binary. A file made here gets
// GiveHostFileMode's permissions; one written over keeps its own, its owner
// and its links. False when it could not be written whole.
bool WriteOutputFile(const std::string& path, const std::string& text);
// The same for a writer that streams into the open file: false when it
// returns false or the file could not be closed.
bool WriteOutputFileBy(const std::string& path, const std::function<bool(std::FILE*)>& write);

}  // namespace vekHost

#endif  // VEKHOST_COMMON_OUTPUTFILE_H
