// Whole-file reads with the reason for a failure in the message.
#include "common/ReadWholeFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <system_error>

#include "common/OutOfMemoryMessage.h"
#include "common/QuotedExcerpt.h"

namespace vekHost {

namespace {

void AppendNumber(std::string* out, unsigned long long number) {
    // The largest 64-bit number has 20 digits, so 24 characters hold it and the result of to_chars
    // needs no check.
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out->append(digits, end);
}

void Describe(const std::string& path, const char* what, int code, std::string* error) {
    *error = PathExcerpt(path);
    *error += ": cannot ";
    *error += what;
    if (code != 0) {
        *error += " (";
        *error += std::generic_category().message(code);
        *error += ')';
    }
}

void DescribeTooLarge(const std::string& path, std::size_t maxBytes, std::string* error) {
    *error = PathExcerpt(path);
    *error += ": is larger than the input limit of ";
    if (maxBytes != 0 && maxBytes % kBytesPerMiB == 0) {
        AppendNumber(error, maxBytes / kBytesPerMiB);
        *error += " MiB";
    } else {
        AppendNumber(error, maxBytes);
        *error += " bytes";
    }
    *error += " (--max-input-mib raises it)";
}

// Closes the file on every way out of Read, including an exception from Reserve. The file must not
// be null, and a copy would close it twice.
class FileCloser {
public:
    explicit FileCloser(std::FILE* file) : file_(file) {}
    ~FileCloser() { std::fclose(file_); }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

private:
    std::FILE* file_;
};

bool Read(const std::string& path, std::size_t maxBytes, OwnedBytes* contents, std::string* error) {
    if (const char* reason = NotRegularReason(KindOfFile(path))) {
        *error = PathExcerpt(path) + ": " + reason;
        return false;
    }
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        Describe(path, "open the file", errno, error);
        return false;
    }
    FileCloser closer(file);

    // The size is a hint for one allocation up front and lets a file that
    // is too large fail before a byte is read; a file that grows meanwhile
    // is still held to the limit below.
    std::size_t expected = 0;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long end = std::ftell(file);
        if (end > 0) expected = static_cast<std::size_t>(end);
    }
    std::rewind(file);
    if (expected > maxBytes) {
        DescribeTooLarge(path, maxBytes, error);
        return false;
    }

    constexpr std::size_t kChunk = 1 << 16;
    // One byte past the limit is enough to know the file is too large.
    const std::size_t mostRead = maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1;
    std::size_t used = 0;
    contents->Reserve(expected + 1);
    for (;;) {
        std::size_t room = contents->capacity() - used;
        if (room < kChunk / 4) {
            // Doubling, as a growing string would, for a file that outgrows its size.
            const std::size_t grown = std::max(contents->capacity(), kChunk);
            room = grown > SIZE_MAX - contents->capacity() ? kChunk : grown;
        }
        if (room > mostRead - used) room = mostRead - used;
        contents->Reserve(used + room);
        errno = 0;
        const std::size_t got = std::fread(contents->data() + used, 1, room, file);
        used += got;
        contents->SetSize(used);
        if (used > maxBytes) {
            contents->Clear();
            DescribeTooLarge(path, maxBytes, error);
            return false;
        }
        if (got < room) break;
    }
    if (std::ferror(file)) {
        Describe(path, "read the file", errno, error);
        contents->Clear();
        return false;
    }
    return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, OwnedBytes* contents, std::string* error,
                   std::size_t maxBytes) noexcept {
    contents->Clear();
    // Built before Read so that the room for the message is taken while memory is still free. It
    // views path, which outlives it.
    OutOfMemoryMessage outOfMemory(error, path, "reading the file");
    try {
        if (Read(path, maxBytes, contents, error)) return true;
        contents->Clear();
        return false;
    } catch (const std::exception&) {
        // Only allocation fails this way.
        contents->Clear();
    }
    outOfMemory.Write();
    return false;
}

bool ReadWholeFile(const std::string& path, std::string* contents, std::string* error,
                   std::size_t maxBytes) noexcept {
    contents->clear();
    OwnedBytes bytes;
    if (!ReadWholeFile(path, &bytes, error, maxBytes)) return false;
    // The copy needs a second block while bytes still holds the first, so it can run out of memory
    // by itself and needs its own message.
    OutOfMemoryMessage outOfMemory(error, path, "reading the file");
    try {
        contents->assign(bytes.data(), bytes.size());
        return true;
    } catch (const std::exception&) {
        // Gives back the string's storage before the message is written, which may need memory.
        std::string().swap(*contents);
    }
    outOfMemory.Write();
    return false;
}

}  // namespace vekHost
