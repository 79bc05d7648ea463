// FuzzInput.h - reads a fuzzer's bytes as numbers and texts. Past the end
// every read answers zero or empty, so a short input is still a whole run.
#ifndef VEK_FUZZ_SUPPORT_FUZZINPUT_H
#define VEK_FUZZ_SUPPORT_FUZZINPUT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool Empty() const { return used_ == size_; }

    uint8_t Byte() { return used_ < size_ ? data_[used_++] : 0; }

    uint16_t U16() { return static_cast<uint16_t>(Byte() | Byte() << 8); }

    uint32_t U32() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(Byte()) << (8 * i);
        return value;
    }

    int32_t I32() {
        uint32_t bits = U32();
        int32_t value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // Any bit pattern: NaNs, infinities and denormals included.
    float Float() {
        uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // Up to n of the bytes left.
    std::string_view Bytes(std::size_t n) {
        if (n > size_ - used_) n = size_ - used_;
        std::string_view bytes(reinterpret_cast<const char*>(data_ + used_), n);
        used_ += n;
        return bytes;
    }

    // A length byte, then that many bytes; 255 announces a 16-bit length,
    // so texts far beyond any field's size stay reachable.
    std::string_view Chunk() {
        std::size_t length = Byte();
        if (length == 255) length = U16();
        return Bytes(length);
    }

    std::string_view Rest() { return Bytes(size_ - used_); }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t used_ = 0;
};

#endif  // VEK_FUZZ_SUPPORT_FUZZINPUT_H
