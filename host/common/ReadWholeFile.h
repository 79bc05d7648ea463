// ReadWholeFile.h - a file's bytes, unchanged, for the text readers.
#ifndef VEKHOST_COMMON_READWHOLEFILE_H
#define VEKHOST_COMMON_READWHOLEFILE_H

#include <cstddef>
#include <string>

#include "common/InputFile.h"
#include "common/OwnedBytes.h"

namespace vekHost {

// Reads the file in binary mode, so line endings reach the parsers as they
// are on disk, and never more than maxBytes of it: a larger file fails
// before anything is read, one that grows past the limit meanwhile fails
// as soon as it does. False when the path names no regular file or the
// file cannot be opened, read or held; then error is "path: ..." with the
// reason ("is a folder", "is not a regular file", "cannot open the file
// (No such file or directory)", "is larger than the input limit of
// 256 MiB (--max-input-mib raises it)", "out of memory while reading the file") and *contents is left
// empty.
bool ReadWholeFile(const std::string& path, std::string* contents, std::string* error,
                   std::size_t maxBytes = kDefaultInputLimitBytes) noexcept;
// The same read into storage that is not zero-filled before the file
// fills it, for the large maps.
bool ReadWholeFile(const std::string& path, OwnedBytes* contents, std::string* error,
                   std::size_t maxBytes = kDefaultInputLimitBytes) noexcept;

}  // namespace vekHost

#endif  // VEKHOST_COMMON_READWHOLEFILE_H
