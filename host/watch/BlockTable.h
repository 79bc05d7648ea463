// BlockTable.h - the watch's record of every block address the plug-in's
// heap calls were given: open addressing, no allocation for each block. An
// address stays once seen, marked taken back when freed, so a second free
// of it is told from a block the watch never saw, and the heap's reuse of
// an address costs nothing.
//
// The addresses are probed in an array of their own, the live mark in each
// one's lowest bit and whether the ordered index below holds it in the next
// (a heap's blocks are aligned to 8 bytes at least), and what else is known of a
// block sits in a parallel array: a free, the common call, reads only the
// first, a third the size of the whole.
//
// Give and Take are inlined into the recorders of every heap call: one
// hash, the slot found once, and the table's fields in one cache line. The
// table grows, out of line, only when an address it has never held would
// fill it past three quarters; an address the heap hands out again, as it
// does for nearly every block, never asks.
//
// Which live block an address points into (a free of one that is none the
// table holds) is answered from an ordered index of the addresses, built at
// the first such question and kept up at the next ones: a search, not a
// scan of the table. Give only notes each new address for it, in a fixed
// array; once more were new than that array holds, the addresses not yet
// in the index are found by their mark, in one pass over the table.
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

    BlockTable() = default;
    ~BlockTable() { Clear(); }
    BlockTable(const BlockTable&) = delete;
    BlockTable& operator=(const BlockTable&) = delete;

    // Notes block (an address with its two lowest bits clear, as every heap
    // gives) as given. False when no room was left for the record.
    bool Give(const void* block, std::size_t size, const void* caller) {
        const uintptr_t key = Key(block);
        std::size_t at = Start(key);
        // The two arrays' lines are asked for together, so that their misses
        // overlap rather than follow one another.
        __builtin_prefetch(&info_[at], 1);
        at = Probe(key, at);
        if (keys_[at] == 0) {
            if (__builtin_expect(count_ >= limit_, 0)) return GrowAndGive(block, size, caller);
            ++count_;
            Index& index = *index_;  // made with the first slots
            if (index.recentCount < kRecent)
                index.recent[index.recentCount++] = key;
            else
                index.recentLost = true;
        }
        keys_[at] |= key | kLive;
        info_[at] =
            Info{caller, size > kLargest ? kLargest : static_cast<uint32_t>(size), given_++};
        return true;
    }

    enum class Taken { kWasLive, kTakenBefore, kNeverSeen };
    // Marks block taken back, telling what it was.
    Taken Take(const void* block) {
        // Unmasked: an address off the heap's alignment (one byte into a
        // block) is none the table holds, and is not taken for the block
        // it points into.
        const uintptr_t key = reinterpret_cast<uintptr_t>(block);
        uintptr_t& slot = keys_[Probe(key, Start(key))];
        if (slot == 0) return Taken::kNeverSeen;
        if ((slot & kLive) == 0) return Taken::kTakenBefore;
        slot &= ~kLive;
        return Taken::kWasLive;
    }

    // What the table knows of block; nothing when the watch never saw it.
    std::optional<Entry> Lookup(const void* block) const {
        const uintptr_t key = reinterpret_cast<uintptr_t>(block);
        const std::size_t at = Probe(key, Start(key));
        if (keys_[at] == 0) return std::nullopt;
        return EntryAt(at);
    }

    // The live block address points into, past its start and before its
    // end; nothing when it is none's.
    std::optional<Entry> LiveHolding(const void* address);

    template <typename Visit>
    void ForEachLive(Visit visit) const {
        for (std::size_t at = 0; at <= mask_; ++at)
            if ((keys_[at] & kLive) != 0) visit(EntryAt(at));
    }

    // Forgets every block, and gives the table's memory back.
    void Clear();

private:
    struct Info {
        const void* caller;
        uint32_t size;
        uint32_t order;
    };
    static constexpr uintptr_t kLive = 1;
    static constexpr uintptr_t kIndexed = 2;
    static constexpr uintptr_t kMarks = kLive | kIndexed;
    static constexpr uint64_t kHashFactor = 0x9E3779B97F4A7C15ull;

    static uintptr_t Key(const void* block) { return reinterpret_cast<uintptr_t>(block) & ~kMarks; }

    Entry EntryAt(std::size_t at) const {
        const Info& info = info_[at];
        return Entry{reinterpret_cast<const void*>(keys_[at] & ~kMarks), info.caller, info.size,
                     info.order, (keys_[at] & kLive) != 0};
    }

    // The product's top bits, the best mixed, as many as the table has
    // slots: no mask needed.
    std::size_t Start(uintptr_t key) const {
        return static_cast<std::size_t>((static_cast<uint64_t>(key) * kHashFactor) >> shift_);
    }

    // The slot holding key, or the empty slot where it would go.
    std::size_t Probe(uintptr_t key, std::size_t at) const {
        while (keys_[at] != 0 && (keys_[at] & ~kMarks) != key) at = (at + 1) & mask_;
        return at;
    }

    // Twice the slots, every address moved; false, the table as it was,
    // when the memory cannot be had.
    bool Grow();
    // Give's way when a new address would fill the table past its limit.
    bool GrowAndGive(const void* block, std::size_t size, const void* caller);

    // The ordered index brought up to date but for at most kLookedThrough
    // new addresses: false, and the index left as it was, when there is no
    // room for it.
    bool BringIndexUp();
    // Adds these addresses, none of them in it, to the ordered index.
    void AddToIndex(std::vector<uintptr_t>& added);
    // The live entry at the slot of an address the table holds, holding
    // address; nothing when that block is taken back or does not reach it.
    std::optional<Entry> HoldingAt(uintptr_t start, uintptr_t address) const;

    // Before the first block: empty slots, never written (a Give grows
    // first), so that a look-up needs no test of its own for an empty table.
    // Two, as a shift by 63 leaves a start of 0 or 1.
    static inline uintptr_t noKeys_[2] = {0, 0};
    static inline Info noInfo_[2] = {};

    uintptr_t* keys_ = noKeys_;  // 0: an empty slot
    Info* info_ = noInfo_;
    std::size_t mask_ = 0;  // slots less one
    uint32_t shift_ = 63;   // 64 less the bits of a slot's index
    uint32_t count_ = 0;    // addresses held
    uint32_t limit_ = 0;    // addresses held before the next growth
    uint32_t given_ = 0;

    // The ordered index, and the addresses new since it was last brought
    // up to date, a question looking through them itself while they are
    // few; past kRecent, lost, and found again by their mark. Apart from
    // the fields above, which the recorders read at every call.
    static constexpr uint32_t kRecent = 256;
    static constexpr uint32_t kLookedThrough = 64;
    struct Index {
        uint32_t recentCount = 0;
        bool recentLost = false;
        uintptr_t recent[kRecent];
        std::vector<uintptr_t> ordered;  // every address held before those, in order
    };
    Index* index_ = nullptr;  // made with the table's first slots
};

}  // namespace vekWatch

#endif  // VEKHOST_WATCH_BLOCKTABLE_H
