// Outputs through std::filesystem, the same on POSIX and Win32.
#include "common/OutputFile.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

namespace vekHost {

const char* NotAnOutputReason(const std::string& path) noexcept {
    try {
        std::error_code error;
        switch (std::filesystem::status(path, error).type()) {
        case std::filesystem::file_type::directory: return "is a folder";
        case std::filesystem::file_type::fifo:
        case std::filesystem::file_type::socket:
        case std::filesystem::file_type::block: return "is not a regular file or a terminal";
        default: return nullptr;
        }
    } catch (const std::exception&) {
        return nullptr;  // only the path's conversion allocates; opening it says more
    }
}

bool SameFile(const std::string& a, const std::string& b) noexcept {
    try {
        std::error_code error;
        return std::filesystem::equivalent(a, b, error) && !error;
    } catch (const std::exception&) {
        return false;
    }
}

void GiveHostFileMode(const std::string& path) noexcept {
    try {
        using std::filesystem::perms;
        std::error_code error;
        std::filesystem::permissions(
            path, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read,
            std::filesystem::perm_options::replace, error);
    } catch (const std::exception&) {}
}

bool WriteOutputFileBy(const std::string& path, const std::function<bool(std::FILE*)>& write) {
    std::error_code error;
    const bool existed = std::filesystem::exists(std::filesystem::symlink_status(path, error));
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = write(file);
    ok = std::fclose(file) == 0 && ok;
    if (!existed) GiveHostFileMode(path);
    return ok;
}

bool WriteOutputFile(const std::string& path, const std::string& text) {
    return WriteOutputFileBy(path, [&text](std::FILE* file) {
        return std::fwrite(text.data(), 1, text.size(), file) == text.size();
    });
}

}  // namespace vekHost
