// The block table's growth and clearing, out of the recorders' way.
#include "watch/BlockTable.h"

#include <new>

namespace vekWatch {

namespace {

constexpr uint32_t kFirstSlotBits = 12;  // 4,096 slots
// The largest table: 2^31 slots, whose three quarters a 32-bit count holds.
constexpr uint32_t kMostSlotBits = 31;

}  // namespace

bool BlockTable::Grow() {
    const uint32_t bits = keys_ == noKeys_ ? kFirstSlotBits : 64 - shift_ + 1;
    if (bits > kMostSlotBits || (std::size_t{1} << bits) - 1 > SIZE_MAX / sizeof(Info))
        return false;
    const std::size_t slots = std::size_t{1} << bits;
    uintptr_t* keys = new (std::nothrow) uintptr_t[slots]();
    Info* info = new (std::nothrow) Info[slots];
    if (keys == nullptr || info == nullptr) {
        delete[] keys;
        delete[] info;
        return false;
    }
    uintptr_t* const oldKeys = keys_;
    Info* const oldInfo = info_;
    const std::size_t oldSlots = keys_ == noKeys_ ? 0 : mask_ + 1;
    keys_ = keys;
    info_ = info;
    mask_ = slots - 1;
    shift_ = 64 - bits;
    limit_ = static_cast<uint32_t>(slots / 4 * 3);
    for (std::size_t at = 0; at < oldSlots; ++at) {
        if (oldKeys[at] == 0) continue;
        const uintptr_t key = Key(reinterpret_cast<const void*>(oldKeys[at]));
        const std::size_t to = Probe(key, Start(key));
        keys_[to] = oldKeys[at];
        info_[to] = oldInfo[at];
    }
    if (oldSlots != 0) {
        delete[] oldKeys;
        delete[] oldInfo;
    }
    return true;
}

bool BlockTable::GrowAndGive(const void* block, std::size_t size, const void* caller) {
    return Grow() && Give(block, size, caller);
}

void BlockTable::Clear() {
    if (keys_ != noKeys_) {
        delete[] keys_;
        delete[] info_;
    }
    keys_ = noKeys_;
    info_ = noInfo_;
    mask_ = 0;
    shift_ = 63;
    count_ = 0;
    limit_ = 0;
    given_ = 0;
}

}  // namespace vekWatch
