// ReadWholeFile.h - a file's bytes, unchanged, for the text readers.
#ifndef VEKHOST_COMMON_READWHOLEFILE_H
#define VEKHOST_COMMON_READWHOLEFILE_H

#include <string>

namespace vekHost {

// Reads the file in binary mode, so line endings reach the parsers as they
// are on disk. False when it cannot be opened or read (a folder, say); then
// error is "path: cannot ..." with the system's reason and *contents is
// left empty.
bool ReadWholeFile(const std::string& path, std::string* contents, std::string* error) noexcept;

}  // namespace vekHost

#endif  // VEKHOST_COMMON_READWHOLEFILE_H
