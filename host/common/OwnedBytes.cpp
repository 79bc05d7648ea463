// Bytes held where they do not move with their holder.
#include "common/OwnedBytes.h"

#include <cstring>
#include <utility>

namespace vekHost {

namespace {

// Longer than any short-string buffer, so the text lives on the heap.
constexpr std::size_t kHeapTextBytes = 32;

}  // namespace

// The capacity test comes first because data_ must point at heap text. A string of 3 characters is
// kept inside its own object by common libraries, so it is given 32 bytes of room before its
// address is taken. An empty text leaves data_ null.
OwnedBytes::OwnedBytes(std::string text) : taken_(std::move(text)) {
    if (!taken_.empty() && taken_.capacity() < kHeapTextBytes) taken_.reserve(kHeapTextBytes);
    data_ = taken_.empty() ? nullptr : taken_.data();
    size_ = taken_.size();
    // Set to the size, not to the string's real room, so a Reserve beyond the text copies it into
    // read_.
    capacity_ = size_;
}

OwnedBytes::OwnedBytes(OwnedBytes&& other) noexcept
    : read_(std::move(other.read_)),
      taken_(std::move(other.taken_)),
      data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {
    // A moved-from string holds an unspecified value; clearing it matches the null data_.
    other.taken_.clear();
}

OwnedBytes& OwnedBytes::operator=(OwnedBytes&& other) noexcept {
    if (this != &other) {
        read_ = std::move(other.read_);
        taken_ = std::move(other.taken_);
        other.taken_.clear();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

// The allocation is the one step that can throw, and it comes before any member changes. The old
// bytes are copied while their block still lives.
void OwnedBytes::Reserve(std::size_t bytes) {
    if (bytes <= capacity_) return;
    std::unique_ptr<char[]> grown(new char[bytes]);
    if (size_ != 0) std::memcpy(grown.get(), data_, size_);
    read_ = std::move(grown);
    // Swapping with a temporary gives the string's block back, where clear() could keep it.
    std::string().swap(taken_);
    data_ = read_.get();
    capacity_ = bytes;
}

void OwnedBytes::Clear() {
    read_.reset();
    std::string().swap(taken_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

}  // namespace vekHost
