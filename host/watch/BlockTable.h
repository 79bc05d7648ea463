// BlockTable.h - the watch's record of every block address the plug-in's
// heap calls were given: open addressing in one array, no allocation for
// each block. An address stays once seen, marked taken back when freed, so
// a second free of it is told from a block the watch never saw, and the
// heap's reuse of an address costs nothing.
#ifndef VEKHOST_WATCH_BLOCKTABLE_H
#define VEKHOST_WATCH_BLOCKTABLE_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vekWatch {

class BlockTable {
public:
    struct Entry {
        const void* address = nullptr;  // null: an empty slot
        const void* caller = nullptr;
        uint32_t size = 0;   // bytes, at most kLargest
        uint32_t order = 0;  // the count of blocks given before it; top bit: live
        bool Live() const { return (order & kLiveBit) != 0; }
        uint32_t Order() const { return order & ~kLiveBit; }
    };
    static constexpr uint32_t kLiveBit = 0x80000000u;
    static constexpr uint32_t kLargest = 0xFFFFFFFFu;  // and larger

    // Notes block as given. False when no room was left for the record.
    bool Give(const void* block, std::size_t size, const void* caller) {
        if ((count_ + 1) * 4 > slots_.size() * 3 && !Grow()) return false;
        Entry& entry = Find(block);
        if (entry.address == nullptr) {
            entry.address = block;
            ++count_;
        }
        entry.caller = caller;
        entry.size = size > kLargest ? kLargest : static_cast<uint32_t>(size);
        entry.order = (given_++ & ~kLiveBit) | kLiveBit;
        return true;
    }

    // The entry of block, or null when the watch never saw it.
    Entry* Lookup(const void* block) {
        if (slots_.empty()) return nullptr;
        Entry& entry = Find(block);
        return entry.address != nullptr ? &entry : nullptr;
    }

    template <typename Visit>
    void ForEachLive(Visit visit) const {
        for (const Entry& entry : slots_)
            if (entry.address != nullptr && entry.Live()) visit(entry);
    }

    void Clear() {
        std::vector<Entry>().swap(slots_);
        count_ = 0;
        given_ = 0;
    }

private:
    std::size_t Start(const void* block) const {
        const uint64_t key = reinterpret_cast<uintptr_t>(block) >> 4;
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 17) & (slots_.size() - 1);
    }

    Entry& Find(const void* block) {
        std::size_t at = Start(block);
        while (slots_[at].address != nullptr && slots_[at].address != block) at = (at + 1) & (slots_.size() - 1);
        return slots_[at];
    }

    bool Grow() {
        std::vector<Entry> old;
        try {
            std::vector<Entry> grown(slots_.empty() ? std::size_t{4096} : slots_.size() * 2);
            old.swap(slots_);
            slots_.swap(grown);
        } catch (...) {
            return false;
        }
        for (const Entry& entry : old)
            if (entry.address != nullptr) Find(entry.address) = entry;
        return true;
    }

    std::vector<Entry> slots_;
    std::size_t count_ = 0;
    uint32_t given_ = 0;
};

}  // namespace vekWatch

#endif  // VEKHOST_WATCH_BLOCKTABLE_H
