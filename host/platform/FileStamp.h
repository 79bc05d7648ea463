// FileStamp.h - what tells one state of a folder entry from another: its
// kind, size, modification time and the file it is (a file replaced by
// rename keeps its name and may keep its size and time, not its identity).
//
// Two sides, chosen at build time: FileStampPosix.cpp, FileStampWin32.cpp.
#ifndef VEKHOST_PLATFORM_FILESTAMP_H
#define VEKHOST_PLATFORM_FILESTAMP_H

#include <cstdint>
#include <string>

namespace vekHostPlatform {

struct FileStamp {
    bool folder = false;
    uint64_t size = 0;
    int64_t modifiedNanoseconds = 0;
    uint64_t identity = 0;  // the device and file number; 0 where the side cannot tell
};

// The entry at path itself (a link is not followed). False when there is none.
bool ReadFileStamp(const std::string& path, FileStamp* stamp);

}  // namespace vekHostPlatform

#endif  // VEKHOST_PLATFORM_FILESTAMP_H
