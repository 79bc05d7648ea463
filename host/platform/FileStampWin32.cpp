// The Win32 side of FileStamp.h: the attributes and times the file system
// keeps by name; the file's identity is left 0, so a replacement of equal
// size and time goes unseen there.
#include "platform/FileStamp.h"

#include <windows.h>

namespace vekHostPlatform {

bool ReadFileStamp(const std::string& path, FileStamp* stamp) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // By the ANSI name, as the host's other file calls there name files.
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
    stamp->folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    stamp->size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    const uint64_t ticks = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                           data.ftLastWriteTime.dwLowDateTime;
    stamp->modifiedNanoseconds = static_cast<int64_t>(ticks) * 100;
    stamp->identity = 0;
    return true;
}

}  // namespace vekHostPlatform
