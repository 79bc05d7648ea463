// The block table's growth and clearing, out of the recorders' way.
#include "watch/BlockTable.h"

#include <algorithm>
#include <new>

namespace vekWatch {

namespace {

// Grows and clears an open-addressed table of heap addresses, and finds which live block an
// address points into. Growth builds both parallel arrays before it lets the old ones go, then
// probes every address into its new slot. LiveHolding brings a sorted index up to date, looks
// through the few addresses still outside it, then searches it backwards, and scans the whole
// table when memory is short or too many taken-back addresses lie in the way. Nothing here locks,
// so calls on one table must be kept apart by the caller.
constexpr uint32_t kFirstSlotBits = 12;  // 4,096 slots
// The largest table: 2^31 slots, whose three quarters a 32-bit count holds.
constexpr uint32_t kMostSlotBits = 31;

}  // namespace

bool BlockTable::Grow() {
    // Doubling adds one bit to the slot index: 4,096 slots have a shift of 52, so the next size is
    // 64 - 52 + 1 = 13 bits, or 8,192 slots.
    const uint32_t bits = keys_ == noKeys_ ? kFirstSlotBits : 64 - shift_ + 1;
    if (bits > kMostSlotBits || (std::size_t{1} << bits) - 1 > SIZE_MAX / sizeof(Info))
        return false;
    const std::size_t slots = std::size_t{1} << bits;
    // Kept even if the arrays below cannot be had: the next attempt uses it again, and Clear
    // deletes it.
    if (index_ == nullptr) index_ = new (std::nothrow) Index;
    if (index_ == nullptr) return false;
    // The parentheses zero the keys, as Probe stops only at a zero or a match. The infos stay
    // unset, being read only where a key is set.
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
    // With 4,096 slots the limit is 3,072, so the next new address grows the table. The free
    // quarter is what ends a probe for an unknown address.
    limit_ = static_cast<uint32_t>(slots / 4 * 3);
    for (std::size_t at = 0; at < oldSlots; ++at) {
        if (oldKeys[at] == 0) continue;
        const uintptr_t key = Key(reinterpret_cast<const void*>(oldKeys[at]));
        const std::size_t to = Probe(key, Start(key));
        // The raw key is copied, so the live and indexed marks move with the address.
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
    // A block at 0x1000 of 16 bytes holds 0x1001 to 0x100F. Testing address against start first
    // keeps the subtraction from wrapping.
    if (!entry || !entry->live || address <= start || address - start >= entry->size)
        return std::nullopt;
    return entry;
}

void BlockTable::AddToIndex(std::vector<uintptr_t>& added) {
    for (const uintptr_t address : added) keys_[Probe(address, Start(address))] |= kIndexed;
    std::sort(added.begin(), added.end());
    std::vector<uintptr_t>& ordered = index_->ordered;
    const std::size_t held = ordered.size();
    ordered.insert(ordered.end(), added.begin(), added.end());
    std::inplace_merge(ordered.begin(), ordered.begin() + static_cast<std::ptrdiff_t>(held),
                       ordered.end());
}

bool BlockTable::BringIndexUp() {
    Index& index = *index_;
    if (!index.recentLost && index.recentCount <= kLookedThrough) return true;
    try {
        std::vector<uintptr_t> added;
        if (index.recentLost) {
            // One pass over the table for the addresses without the mark.
            added.reserve(count_ - index.ordered.size());
            for (std::size_t at = 0; at <= mask_; ++at)
                if (keys_[at] != 0 && (keys_[at] & kIndexed) == 0)
                    added.push_back(keys_[at] & ~kMarks);
        } else {
            added.assign(index.recent, index.recent + index.recentCount);
        }
        // Room is made before AddToIndex sets a mark; otherwise a failed insert would leave
        // addresses marked as indexed that the index lacks.
        index.ordered.reserve(index.ordered.size() + added.size());
        AddToIndex(added);
    } catch (const std::bad_alloc&) {
        return false;
    }
    index.recentCount = 0;
    index.recentLost = false;
    return true;
}

std::optional<BlockTable::Entry> BlockTable::LiveHolding(const void* address) {
    const auto at = reinterpret_cast<uintptr_t>(address);
    if (index_ == nullptr) return std::nullopt;  // no block yet
    std::optional<Entry> holding;
    if (BringIndexUp()) {
        const Index& index = *index_;
        for (uint32_t i = 0; i < index.recentCount && !holding; ++i)
            holding = HoldingAt(index.recent[i], at);
        if (holding) return holding;
        // Live blocks do not overlap, so only the live one starting last at
        // or before address can hold it. Addresses stay once seen, so those
        // of blocks taken back lie between; past a few of them the table is
        // scanned instead.
        constexpr int kPassedAtMost = 64;
        // The first address above at, so stepping back begins with the nearest start at or below
        // it. With 0x100 live for 0x40 bytes and 0x120 taken back, 0x130 passes 0x120 and is found
        // 0x30 bytes into 0x100.
        auto after = std::upper_bound(index.ordered.begin(), index.ordered.end(), at);
        for (int passed = 0; after != index.ordered.begin() && passed < kPassedAtMost; ++passed) {
            --after;
            const std::optional<Entry> entry = Lookup(reinterpret_cast<const void*>(*after));
            if (entry && entry->live) return HoldingAt(*after, at);
        }
        if (after == index.ordered.begin()) return std::nullopt;
    }
    ForEachLive([&holding, at, this](const Entry& entry) {
        if (!holding) holding = HoldingAt(reinterpret_cast<uintptr_t>(entry.address), at);
    });
    return holding;
}

void BlockTable::Clear() {
    delete index_;
    index_ = nullptr;
    if (keys_ != noKeys_) {
        delete[] keys_;
        delete[] info_;
    }
    keys_ = noKeys_;
    info_ = noInfo_;
    mask_ = 0;
    shift_ = 63;
    count_ = 0;
    // A limit of 0 makes the next Give grow first, so the shared empty slots are not written.
    limit_ = 0;
    given_ = 0;
}

}  // namespace vekWatch
