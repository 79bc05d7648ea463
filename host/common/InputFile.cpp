// File kinds through std::filesystem, the same on POSIX and Win32.
#include "common/InputFile.h"

#include <exception>
#include <filesystem>
#include <system_error>

namespace vekHost {

FileKind KindOfFile(const std::string& path) noexcept {
    try {
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::status(path, error);
        switch (status.type()) {
        case std::filesystem::file_type::not_found: return FileKind::kMissing;
        case std::filesystem::file_type::regular: return FileKind::kRegular;
        case std::filesystem::file_type::directory: return FileKind::kFolder;
        case std::filesystem::file_type::none:
        case std::filesystem::file_type::unknown: return FileKind::kUnknown;
        default: return FileKind::kOther;
        }
    } catch (const std::exception&) {
        // Only the path's conversion allocates.
        return FileKind::kUnknown;
    }
}

const char* NotRegularReason(FileKind kind) noexcept {
    switch (kind) {
    case FileKind::kFolder: return "is a folder";
    case FileKind::kOther: return "is not a regular file";
    default: return nullptr;
    }
}

}  // namespace vekHost
