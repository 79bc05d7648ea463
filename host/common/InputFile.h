// InputFile.h - what the host accepts as an input file: a regular file, of
// at most a stated size.
//
// Maps, parameter files and autosave targets are named by the user, who may
// name a folder, a device or a pipe by mistake. Reading /dev/urandom or a
// pipe would never end, and a folder "reads" with an unhelpful reason, so
// the kind of file is decided before anything is opened.
#ifndef VEKHOST_COMMON_INPUTFILE_H
#define VEKHOST_COMMON_INPUTFILE_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace vekHost {

// The most a map or parameter file may hold unless the user raises it:
// above the 1,000,000-entity benchmark map (its size is in
// docs/benchmarks.md).
constexpr uint32_t kDefaultInputLimitMiB = 256;
constexpr std::size_t kBytesPerMiB = std::size_t{1} << 20;
constexpr std::size_t kDefaultInputLimitBytes = kDefaultInputLimitMiB * kBytesPerMiB;

enum class FileKind {
    kMissing,  // nothing by that name
    kRegular,  // a regular file, or a link to one
    kFolder,
    kOther,    // a device, a pipe, a socket
    kUnknown,  // the system cannot say (no permission to look, say)
};

// Follows symbolic links. Never opens the file, so a pipe does not block.
FileKind KindOfFile(const std::string& path) noexcept;

// "is a folder" for kFolder, "is not a regular file" for kOther; null for
// the rest, where opening the file gives the system's own reason.
const char* NotRegularReason(FileKind kind) noexcept;

}  // namespace vekHost

#endif  // VEKHOST_COMMON_INPUTFILE_H
