// OwnedBytes.h - a block of bytes whose address survives a move.
#ifndef VEKHOST_COMMON_OWNEDBYTES_H
#define VEKHOST_COMMON_OWNEDBYTES_H

#include <cstddef>
#include <memory>
#include <string>

namespace vekHost {

// Views into the bytes stay valid when the holder moves. A file's bytes
// are read into storage that is never zero-filled first: fread writes
// every byte kept, and a map of 250 MiB would otherwise be written twice.
// A std::string can be taken over instead; one short enough to sit inside
// its own object is first given room on the heap. Reserve and SetSize
// work on the read storage only. Owned by whoever holds it; one thread.
class OwnedBytes {
public:
    OwnedBytes() = default;
    // Throws bad_alloc only when a short text cannot be given heap room.
    explicit OwnedBytes(std::string text);
    // The moved-from holder is left empty.
    OwnedBytes(OwnedBytes&& other) noexcept;
    OwnedBytes& operator=(OwnedBytes&& other) noexcept;

    char* data() { return data_; }
    const char* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t capacity() const { return capacity_; }

    // Room for at least bytes, the first size() kept; the rest undefined.
    // Throws bad_alloc, leaving everything as it was.
    void Reserve(std::size_t bytes);
    // At most capacity(); the bytes up to it must have been written.
    void SetSize(std::size_t bytes) { size_ = bytes; }
    void Clear();

private:
    std::unique_ptr<char[]> read_;
    std::string taken_;
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace vekHost

#endif  // VEKHOST_COMMON_OWNEDBYTES_H
