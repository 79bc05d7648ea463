// MemLeak.cpp - the leak tracker: which reported blocks are still live,
// and every misuse of it.
#include "ny/nyMemLeak.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "../nyKernel/LastingState.h"
#include "../nyKernel/RecordCall.h"
#include "vekEngine.h"

namespace nyMemLeak {
namespace {

struct Live {
    const char* sourceFile;
    int sourceLine;
    // Allocation order, restored by sorting in LiveBlocks: only the rare
    // queries pay for it, never the per-call path.
    uint64_t sequence;
};

struct State {
    std::unordered_map<void*, Live> live;
    std::vector<void*> badFrees;
    std::vector<void*> duplicateAllocs;
    std::vector<Failure> failures;
    std::size_t allocCount = 0;
    std::size_t freeCount = 0;
    uint64_t nextSequence = 0;
};

State& Instance() { return nyRecord::LastingState<State>(); }

}  // namespace

std::vector<Block> LiveBlocks() {
    const State& s = Instance();
    std::vector<std::pair<uint64_t, Block>> ordered;
    ordered.reserve(s.live.size());
    for (const auto& [address, block] : s.live) {
        ordered.push_back({block.sequence, Block{address, block.sourceFile, block.sourceLine}});
    }
    std::sort(ordered.begin(), ordered.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Block> blocks;
    blocks.reserve(ordered.size());
    for (const auto& entry : ordered) blocks.push_back(entry.second);
    return blocks;
}

std::size_t LiveCount() { return Instance().live.size(); }

const std::vector<void*>& BadFrees() { return Instance().badFrees; }

const std::vector<void*>& DuplicateAllocs() { return Instance().duplicateAllocs; }

const std::vector<Failure>& Failures() { return Instance().failures; }

std::size_t AllocCount() { return Instance().allocCount; }

std::size_t FreeCount() { return Instance().freeCount; }

void Reset() { nyRecord::ResetLastingState<State>(); }

}  // namespace nyMemLeak

// Results: 0 when the call was taken as a proper use of the tracker, -1
// when it was a misuse (kept for the report) or could not be recorded.

extern "C" int vekMemLeak_Alloc(void* block, const char* sourceFile, int sourceLine) {
    nyRecord::Call("vekMemLeak_Alloc", [&] {
        using nyJournal::Value;
        return nyRecord::Args(Value::Pointer(block), Value::Text(sourceFile),
                              Value::Int(sourceLine));
    });
    // A failed allocation is reported through vekMemLeak_AllocFailed; null
    // here has nothing to track and is left to the journal.
    if (block == nullptr) return -1;
    nyMemLeak::State& s = nyMemLeak::Instance();
    try {
        auto [it, inserted] = s.live.try_emplace(block, nyMemLeak::Live{sourceFile, sourceLine, 0});
        if (!inserted) {
            // The first tag stays: that allocation is the one never freed.
            s.duplicateAllocs.push_back(block);
            return -1;
        }
        it->second.sequence = s.nextSequence++;
    } catch (const std::bad_alloc&) {
        return -1;
    }
    ++s.allocCount;
    return 0;
}

extern "C" int vekMemLeak_AllocFailed(uint32_t size, const char* sourceFile, int sourceLine) {
    nyRecord::Call("vekMemLeak_AllocFailed", [&] {
        using nyJournal::Value;
        return nyRecord::Args(Value::Int(size), Value::Text(sourceFile), Value::Int(sourceLine));
    });
    try {
        nyMemLeak::Instance().failures.push_back(nyMemLeak::Failure{size, sourceFile, sourceLine});
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}

extern "C" int vekMemLeak_Free(void* block) {
    nyRecord::Call("vekMemLeak_Free",
                   [&] { return nyRecord::Args(nyJournal::Value::Pointer(block)); });
    nyMemLeak::State& s = nyMemLeak::Instance();
    // Null counts as a bad free too: the plug-in must never pass null here.
    if (block != nullptr && s.live.erase(block) == 1) {
        ++s.freeCount;
        return 0;
    }
    try {
        s.badFrees.push_back(block);
    } catch (const std::bad_alloc&) {}
    return -1;
}
