// GuardedValue.h - a parameter's value with a guard region behind it, to
// prove that a write stays within the value's own size.
#ifndef VEK_FUZZ_SUPPORT_GUARDEDVALUE_H
#define VEK_FUZZ_SUPPORT_GUARDEDVALUE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzCheck.h"

class GuardedValue {
public:
    static constexpr unsigned char kFill = 0xA5;
    static constexpr std::size_t kGuard = 64;

    // The value bytes start filled too, so an untouched value is visible.
    explicit GuardedValue(std::size_t size) : size_(size), bytes_(size + kGuard, kFill) {}

    void* Value() { return bytes_.data(); }
    std::size_t Size() const { return size_; }

    bool GuardIntact() const {
        for (std::size_t i = size_; i < bytes_.size(); ++i)
            if (bytes_[i] != kFill) return false;
        return true;
    }
    bool ValueUntouched() const {
        for (std::size_t i = 0; i < size_; ++i)
            if (bytes_[i] != kFill) return false;
        return true;
    }
    bool TerminatedWithinValue() const {
        return std::memchr(bytes_.data(), '\0', size_) != nullptr;
    }

private:
    std::size_t size_;
    std::vector<unsigned char> bytes_;
};

#endif  // VEK_FUZZ_SUPPORT_GUARDEDVALUE_H
