// The block table's growth and clearing, out of the recorders' way.
#include "watch/BlockTable.h"

#include <algorithm>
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

std::optional<BlockTable::Entry> BlockTable::HoldingAt(uintptr_t start, uintptr_t address) const {
    const std::optional<Entry> entry = Lookup(reinterpret_cast<const void*>(start));
    if (!entry || !entry->live || address <= start || address - start >= entry->size)
        return std::nullopt;
    return entry;
}

void BlockTable::AddToIndex(std::vector<uintptr_t>& added) {
    for (const uintptr_t address : added) keys_[Probe(address, Start(address))] |= kIndexed;
    std::sort(added.begin(), added.end());
    const std::size_t held = ordered_.size();
    ordered_.insert(ordered_.end(), added.begin(), added.end());
    std::inplace_merge(ordered_.begin(), ordered_.begin() + static_cast<std::ptrdiff_t>(held),
                       ordered_.end());
}

bool BlockTable::Index() {
    if (!recentLost_ && recentCount_ <= kLookedThrough) return true;
    try {
        std::vector<uintptr_t> added;
        if (recentLost_) {
            // One pass over the table for the addresses without the mark.
            added.reserve(count_ - ordered_.size());
            for (std::size_t at = 0; at <= mask_; ++at)
                if (keys_[at] != 0 && (keys_[at] & kIndexed) == 0)
                    added.push_back(keys_[at] & ~kMarks);
        } else {
            added.assign(recent_, recent_ + recentCount_);
        }
        ordered_.reserve(ordered_.size() + added.size());
        AddToIndex(added);
    } catch (const std::bad_alloc&) {
        return false;
    }
    recentCount_ = 0;
    recentLost_ = false;
    return true;
}

std::optional<BlockTable::Entry> BlockTable::LiveHolding(const void* address) {
    const auto at = reinterpret_cast<uintptr_t>(address);
    std::optional<Entry> holding;
    if (Index()) {
        for (uint32_t i = 0; i < recentCount_ && !holding; ++i) holding = HoldingAt(recent_[i], at);
        if (holding) return holding;
        // Live blocks do not overlap, so only the live one starting last at
        // or before address can hold it. Addresses stay once seen, so those
        // of blocks taken back lie between; past a few of them the table is
        // scanned instead.
        constexpr int kPassedAtMost = 64;
        auto after = std::upper_bound(ordered_.begin(), ordered_.end(), at);
        for (int passed = 0; after != ordered_.begin() && passed < kPassedAtMost; ++passed) {
            --after;
            const std::optional<Entry> entry = Lookup(reinterpret_cast<const void*>(*after));
            if (entry && entry->live) return HoldingAt(*after, at);
        }
        if (after == ordered_.begin()) return std::nullopt;
    }
    ForEachLive([&holding, at, this](const Entry& entry) {
        if (!holding) holding = HoldingAt(reinterpret_cast<uintptr_t>(entry.address), at);
    });
    return holding;
}

void BlockTable::Clear() {
    recentCount_ = 0;
    recentLost_ = false;
    std::vector<uintptr_t>().swap(ordered_);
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
