// The POSIX side of FileStamp.h: lstat, with 64-bit sizes and file numbers
// on a 32-bit build too (its plain lstat fails with EOVERFLOW on a file
// system of large file numbers, and the entry would go unseen).
#define _FILE_OFFSET_BITS 64

#include "platform/FileStamp.h"

#include <sys/stat.h>

namespace vekHostPlatform {

bool ReadFileStamp(const std::string& path, FileStamp* stamp) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return false;
    stamp->folder = S_ISDIR(info.st_mode);
    stamp->size = static_cast<uint64_t>(info.st_size);
    stamp->modifiedNanoseconds =
        static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    // Mixed, not packed: both numbers may use all their bits.
    stamp->identity = static_cast<uint64_t>(info.st_ino) ^
                      (static_cast<uint64_t>(info.st_dev) * 0x9E3779B97F4A7C15ull);
    return true;
}

}  // namespace vekHostPlatform
