// BlockTable.h - the watch's record of every block address the plug-in's
// heap calls were given: open addressing, no allocation for each block. An
// address stays once seen, marked taken back when freed, so a second free
// of it is told from a block the watch never saw, and the heap's reuse of
// an address costs nothing.
//
// The addresses are probed in an array of their own, the live mark in each
// one's low bit (a heap's blocks are aligned), and what else is known of a
// block sits in a parallel array: a free, the common call, reads only the
// first, a third the size of the whole.
#ifndef VEKHOST_WATCH_BLOCKTABLE_H
#define VEKHOST_WATCH_BLOCKTABLE_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vekWatch {

class BlockTable {
public:
    struct Entry {
        const void* address = nullptr;
        const void* caller = nullptr;
        uint32_t size = 0;   // bytes, at most kLargest
        uint32_t order = 0;  // the count of blocks given before it
        bool live = false;
    };
    static constexpr uint32_t kLargest = 0xFFFFFFFFu;  // and larger

    // Notes block (an address with its lowest bit clear, as every heap
    // gives) as given. False when no room was left for the record.
    bool Give(const void* block, std::size_t size, const void* caller) {
        if ((count_ + 1) * 4 > keys_.size() * 3 && !Grow()) return false;
        // The two arrays' lines are asked for together, so that their misses
        // overlap rather than follow one another.
        __builtin_prefetch(&info_[Start(Key(block))], 1);
        const std::size_t at = Find(block);
        if (keys_[at] == 0) ++count_;
        keys_[at] = Key(block) | kLive;
        info_[at] =
            Info{caller, size > kLargest ? kLargest : static_cast<uint32_t>(size), given_++};
        return true;
    }

    enum class Taken { kWasLive, kTakenBefore, kNeverSeen };
    // Marks block taken back, telling what it was.
    Taken Take(const void* block) {
        if (keys_.empty()) return Taken::kNeverSeen;
        uintptr_t& key = keys_[Find(block)];
        if (key == 0) return Taken::kNeverSeen;
        if ((key & kLive) == 0) return Taken::kTakenBefore;
        key &= ~kLive;
        return Taken::kWasLive;
    }

    // What the table knows of block; nothing when the watch never saw it.
    std::optional<Entry> Lookup(const void* block) const {
        if (keys_.empty()) return std::nullopt;
        const std::size_t at = Find(block);
        if (keys_[at] == 0) return std::nullopt;
        return EntryAt(at);
    }

    template <typename Visit>
    void ForEachLive(Visit visit) const {
        for (std::size_t at = 0; at < keys_.size(); ++at)
            if ((keys_[at] & kLive) != 0) visit(EntryAt(at));
    }

    void Clear() {
        std::vector<uintptr_t>().swap(keys_);
        std::vector<Info>().swap(info_);
        count_ = 0;
        given_ = 0;
    }

private:
    struct Info {
        const void* caller;
        uint32_t size;
        uint32_t order;
    };
    static constexpr uintptr_t kLive = 1;

    static uintptr_t Key(const void* block) { return reinterpret_cast<uintptr_t>(block) & ~kLive; }

    Entry EntryAt(std::size_t at) const {
        const Info& info = info_[at];
        return Entry{reinterpret_cast<const void*>(keys_[at] & ~kLive), info.caller, info.size,
                     info.order, (keys_[at] & kLive) != 0};
    }

    std::size_t Start(uintptr_t key) const {
        return static_cast<std::size_t>(((key >> 4) * 0x9E3779B97F4A7C15ull) >> 17) &
               (keys_.size() - 1);
    }

    std::size_t Find(const void* block) const {
        const uintptr_t key = Key(block);
        std::size_t at = Start(key);
        while (keys_[at] != 0 && (keys_[at] & ~kLive) != key) at = (at + 1) & (keys_.size() - 1);
        return at;
    }

    bool Grow() {
        std::vector<uintptr_t> oldKeys;
        std::vector<Info> oldInfo;
        try {
            const std::size_t slots = keys_.empty() ? std::size_t{4096} : keys_.size() * 2;
            std::vector<uintptr_t> keys(slots);
            std::vector<Info> info(slots);
            oldKeys.swap(keys_);
            oldInfo.swap(info_);
            keys_.swap(keys);
            info_.swap(info);
        } catch (...) {
            return false;
        }
        for (std::size_t at = 0; at < oldKeys.size(); ++at) {
            if (oldKeys[at] == 0) continue;
            const std::size_t to = Find(reinterpret_cast<const void*>(oldKeys[at]));
            keys_[to] = oldKeys[at];
            info_[to] = oldInfo[at];
        }
        return true;
    }

    std::vector<uintptr_t> keys_;  // 0: an empty slot
    std::vector<Info> info_;
    std::size_t count_ = 0;
    uint32_t given_ = 0;
};

}  // namespace vekWatch

#endif  // VEKHOST_WATCH_BLOCKTABLE_H
