// Whole-file reads with the reason for a failure in the message.
#include "common/ReadWholeFile.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <system_error>

namespace vekHost {

namespace {

void Describe(const std::string& path, const char* what, int code, std::string* error) {
    *error = path;
    *error += ": cannot ";
    *error += what;
    if (code != 0) {
        *error += " (";
        *error += std::generic_category().message(code);
        *error += ')';
    }
}

class FileCloser {
public:
    explicit FileCloser(std::FILE* file) : file_(file) {}
    ~FileCloser() { std::fclose(file_); }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

private:
    std::FILE* file_;
};

}  // namespace

bool ReadWholeFile(const std::string& path, std::string* contents, std::string* error) noexcept {
    contents->clear();
    try {
        errno = 0;
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) {
            Describe(path, "open the file", errno, error);
            return false;
        }
        FileCloser closer(file);

        // The size is only a hint for one allocation up front; pipes and
        // files that grow meanwhile are still read to their end.
        std::size_t expected = 0;
        if (std::fseek(file, 0, SEEK_END) == 0) {
            long end = std::ftell(file);
            if (end > 0) expected = static_cast<std::size_t>(end);
        }
        std::rewind(file);

        constexpr std::size_t kChunk = 1 << 16;
        std::size_t used = 0;
        contents->reserve(expected + 1);
        for (;;) {
            std::size_t room = contents->capacity() - used;
            if (room < kChunk / 4) room = kChunk;
            contents->resize(used + room);
            errno = 0;
            std::size_t got = std::fread(&(*contents)[used], 1, room, file);
            used += got;
            if (got < room) break;
        }
        contents->resize(used);
        if (std::ferror(file)) {
            Describe(path, "read the file", errno, error);
            contents->clear();
            return false;
        }
        return true;
    } catch (const std::exception&) {
        contents->clear();
    }
    // Only allocation fails this way; the message may not fit either.
    try {
        Describe(path, "read the file", ENOMEM, error);
    } catch (const std::exception&) {
        error->clear();
    }
    return false;
}

}  // namespace vekHost
