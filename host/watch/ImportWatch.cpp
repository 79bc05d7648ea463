// The records of the watched imports, and attaching the recorders.
#include "watch/ImportWatch.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

#include "ny/nyShader.h"
#include "ny/nyWorld.h"
#include "watch/BlockTable.h"
#include "watch/RecordLock.h"
#include "watch/WatchRecords.h"

namespace vekWatch {

namespace {

// Keeps what the recorders note of a library's heap, file and clock calls, and answers the host's
// questions about it. Attach points the library's imports at the recorders, and the functions in
// records write into one State for the process. TakingUnusual judges a free by the table, the
// engine's records and the platform, and keeps a refusal as a BadFree. LiveBlocks, BadFrees and
// Files hand out copies taken under the heap's lock. Reset empties the records but keeps what
// Attach learned.
struct State {
    bool enabled = true;
    // This and imported are indexed by Group, so their size must match its values. Attach only
    // adds to them: they speak for every library attached so far.
    bool sees[3] = {false, false, false};
    std::vector<std::string> imported[3];
    std::string attachProblem;

    // The heap's records, and the lock of every record here.
    records::HeapRecords heap;
    std::vector<BadFree> badFrees;
    std::vector<FileUse> files;
    uint32_t fileOpens = 0;
    uint32_t clockReads = 0;
    bool clockSet = false;
    // Means something only while clockSet is true; ClearClock and Reset drop the flag and leave
    // the old fields here.
    LocalTime clock{};
};

// Never destroyed: a plug-in's static objects may free as the process ends.
State* NewState() {
    State* s = new State;
    // The functions in records reach the heap's records through this pointer, which is null until
    // state() is first called. Attach makes that call before it replaces any import.
    records::heap = &s->heap;
    return s;
}

State& state() {
    static State* s = NewState();
    return *s;
}

int Index(Group group) { return static_cast<int>(group); }

// What of the engine's own block lies in, as the stand-ins know their
// records, worded into why; left empty when it is none of theirs.
template <std::size_t kSize>
void EngineRecord(const void* block, char (&why)[kSize]) {
    // Filled in by the look-up when block lies in a projector record: 0 for its very start,
    // otherwise the bytes past it, which choose the wording.
    std::size_t offset = 0;
    if (nyWorld::ProjectorRecordHolding(block, &offset) != nullptr) {
        if (offset == 0)
            std::snprintf(
                why, kSize,
                "it is the engine's projector record, handed out by vekQWorld_AllocateProj");
        else
            std::snprintf(why, kSize,
                          "it points %zu bytes into the engine's projector record, handed out by "
                          "vekQWorld_AllocateProj",
                          offset);
    } else if (nyShader::HandedOut(static_cast<vekShaderHandle>(const_cast<void*>(block)))) {
        std::snprintf(
            why, kSize,
            "it is a shader handle of the engine's, handed out by vekQShader_CreateShader");
    }
}

// A free of a block the table does not hold as live: whether the heap may
// still take it, the refusal noted with its reason when not.
bool FreeMayGoOn(State& s, void* block, BlockTable::Taken taken, const char* call,
                 const void* caller) {
    // Worded without the heap, which may be out of room.
    char why[128];
    // An empty why is the verdict that the free may go on. The tests below run in order and each
    // is skipped once a reason stands, so the first one found is the one told.
    why[0] = '\0';
    {
        // Held for the verdict alone. The BadFree's strings and the caller's description are made
        // after it is let go, and it is taken again just to store them.
        std::lock_guard<RecordLock> hold(s.heap.lock);
        if (taken == BlockTable::Taken::kTakenBefore) {
            std::snprintf(why, sizeof why, "the heap had taken that block back already");
        } else {
            // For a live block at 0x1000 of 64 bytes, a free of 0x1010 is told as 16 bytes into a
            // block of 64 bytes.
            const std::optional<BlockTable::Entry> holding = s.heap.blocks.LiveHolding(block);
            if (holding)
                std::snprintf(why, sizeof why, "it points %zu bytes into a block of %u bytes",
                              static_cast<std::size_t>(static_cast<const char*>(block) -
                                                       static_cast<const char*>(holding->address)),
                              holding->size);
            // The engine's records are its own to free, whatever the heap
            // would make of them.
            if (why[0] == '\0') EngineRecord(block, why);
            if (why[0] == '\0' && vekHostPlatform::IsImageOrStackAddress(block))
                std::snprintf(
                    why, sizeof why,
                    "no heap gave it: it lies on the stack or in a loaded module's image");
            // Otherwise a block from before the watch or from another
            // module's allocation: the heap's own to judge.
        }
    }
    if (why[0] == '\0') return true;
    // If memory runs out here the note is lost but the refusal stands, as false is returned either
    // way.
    try {
        BadFree bad{block, call, why, vekHostPlatform::DescribeAddress(caller)};
        std::lock_guard<RecordLock> hold(s.heap.lock);
        s.badFrees.push_back(bad);
    } catch (...) {}
    return false;
}

}  // namespace

void SetEnabled(bool on) { state().enabled = on; }
bool Enabled() { return state().enabled; }

std::string UnwatchedReason() {
    if (!Enabled()) return "--no-watch";
    return vekHostPlatform::ImportPatchUnavailable();
}

void Attach(void* library) {
    State& s = state();
    if (!UnwatchedReason().empty()) return;
    // The host calls the plug-in from the thread that loads it.
    s.heap.lock.OwnFromThisThread();
    const std::vector<records::Recorder>& recorders = records::Recorders();
    std::vector<vekHostPlatform::ImportReplacement> replacements;
    // Kept in the order of the recorders, since the loop below reads replaced[i] as the answer for
    // recorders[i].
    for (const records::Recorder& recorder : recorders) replacements.push_back(recorder.import);
    std::vector<bool> replaced;
    std::string error;
    if (!vekHostPlatform::ReplaceImports(library, replacements, &replaced, &error)) {
        s.attachProblem = error;
        return;
    }
    s.attachProblem.clear();
    for (std::size_t i = 0; i < recorders.size(); ++i) {
        if (!replaced[i]) continue;
        const int group = Index(recorders[i].group);
        s.sees[group] = true;
        std::vector<std::string>& names = s.imported[group];
        // Names are listed once, though another library attached later may import the same
        // function.
        if (std::find(names.begin(), names.end(), recorders[i].import.name) == names.end())
            names.push_back(recorders[i].import.name);
    }
}

void Reset() {
    State& s = state();
    std::lock_guard<RecordLock> hold(s.heap.lock);
    s.heap.blocks.Clear();
    // The observer goes too: whoever wants to be told of frees after a Reset must set it again.
    s.heap.observer = nullptr;
    s.heap.observerContext = nullptr;
    s.badFrees.clear();
    s.files.clear();
    s.fileOpens = 0;
    s.clockReads = 0;
    s.clockSet = false;
}

bool Sees(Group group) { return state().sees[Index(group)]; }

std::string ImportedNames(Group group) {
    std::string text;
    for (const std::string& name : state().imported[Index(group)])
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

const std::string& AttachProblem() { return state().attachProblem; }

std::string HiddenGroupText(Group group) {
    // In the order of Group, whose value picks the text.
    static const char* const kWhat[] = {
        "heap functions (malloc, free, operator new and their kin)",
        "file functions (fopen, open, rename, remove, stat and their kin)",
        "clock functions (time, localtime, gettimeofday and their kin)"};
    const std::string unwatched = UnwatchedReason();
    if (!unwatched.empty()) return "not watched (" + unwatched + ")";
    std::string text =
        "the binary hides its " + std::string(kWhat[Index(group)]) + ": it imports none of them";
    // Comes before the text on hidden imports: when the imports could not be rewritten, an empty
    // group says nothing about what the binary imports.
    if (!AttachProblem().empty())
        return "the binary's imports cannot be watched: " + AttachProblem() +
               ", so its own calls are not seen";
    return text + ", so its own calls are not seen (a C library linked into it, or system calls of "
                  "its own)";
}

std::vector<LiveBlock> LiveBlocks() {
    State& s = state();
    std::vector<LiveBlock> blocks;
    {
        std::lock_guard<RecordLock> hold(s.heap.lock);
        s.heap.blocks.ForEachLive([&blocks](const BlockTable::Entry& entry) {
            blocks.push_back(LiveBlock{entry.address, entry.size, entry.caller, entry.order});
        });
    }
    // The table visits blocks in slot order, which the hash scatters. Each Give writes a new
    // order, so an address handed out again is placed by its latest giving.
    std::sort(blocks.begin(), blocks.end(),
              [](const LiveBlock& a, const LiveBlock& b) { return a.order < b.order; });
    return blocks;
}

std::vector<BadFree> BadFrees() {
    std::lock_guard<RecordLock> hold(state().heap.lock);
    // The copy is made before hold is destroyed, so no recorder holding the lock can change the
    // list midway.
    return state().badFrees;
}

std::vector<FileUse> Files() {
    std::lock_guard<RecordLock> hold(state().heap.lock);
    return state().files;
}

uint32_t FileOpens() { return state().fileOpens; }
uint32_t ClockReads() { return state().clockReads; }

void SetClock(const LocalTime& time) {
    state().clock = time;
    state().clockSet = true;
}

void ClearClock() { state().clockSet = false; }

void SetFreeObserver(FreeObserver observer, void* context) {
    state().heap.observer = observer;
    state().heap.observerContext = context;
}

namespace records {

HeapRecords* heap = nullptr;

void GivenAsOther(void* block, std::size_t size, const void* caller) {
    std::lock_guard<RecordLock> hold(heap->lock);
    // When the table has no room, the false is dropped and the block goes unrecorded. Its free
    // then finds it never seen, which is no ground for refusal by itself.
    heap->blocks.Give(block, size, caller);
}

BlockTable::Taken TakeAsOther(void* block) {
    std::lock_guard<RecordLock> hold(heap->lock);
    return heap->blocks.Take(block);
}

bool TakingUnusual(void* block, BlockTable::Taken taken, const char* call, const void* caller) {
    State& s = state();
    if (!FreeMayGoOn(s, block, taken, call, caller)) return false;
    // Called without the lock, so an observer may ask for LiveBlocks. The free has been let
    // through by then, but the heap has not had the block yet.
    if (s.heap.observer != nullptr) s.heap.observer(block, caller, s.heap.observerContext);
    return true;
}

void Moved(void* from, void* to, std::size_t size, const void* caller) {
    State& s = state();
    std::lock_guard<RecordLock> hold(s.heap.lock);
    // Taken before given, under one lock: when the block keeps its address, the Give marks it live
    // again with its new size, where the other order would leave it taken back. A null on either
    // side skips that half.
    if (from != nullptr) s.heap.blocks.Take(from);
    if (to != nullptr) s.heap.blocks.Give(to, size, caller);
}

void FileCall(const char* call, const char* path, bool writes, bool opens, const void* caller) {
    State& s = state();
    // Counted before the record is built, so an open is counted even when memory for its record
    // runs out.
    if (opens) ++s.fileOpens;
    try {
        FileUse use{call, path != nullptr ? path : "(null)", writes,
                    vekHostPlatform::DescribeAddress(caller)};
        // Placed for writes alone: a query is never judged, and may be
        // made for every entity.
        std::error_code error;
        const std::filesystem::path absolute =
            writes ? std::filesystem::absolute(use.path, error) : std::filesystem::path();
        if (writes && !error) use.absolute = absolute.lexically_normal().string();
        // Only the append needs the lock; the path and the caller's description are worked out
        // before it.
        std::lock_guard<RecordLock> hold(s.heap.lock);
        s.files.push_back(std::move(use));
    } catch (...) {}
}

bool ClockRead() {
    // Counts the read whether or not a time is set; the result says whether the set time stands in
    // for the real one.
    ++state().clockReads;
    return state().clockSet;
}

const LocalTime& SetTime() { return state().clock; }

std::time_t SetSeconds() {
    // Days from the civil date (proleptic Gregorian), taken as UTC.
    const LocalTime& t = state().clock;
    // The year is counted from March, which puts the leap day at its end; January and February
    // belong to the year before.
    const int64_t y = t.year - (t.month <= 2 ? 1 : 0);
    // Division truncates toward zero, so a negative year is shifted first to round down: -1 gives
    // -400 / 400 = -1, not 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t m = t.month;
    // The day of that March year, from 0: 1 March gives 2 / 5 + 1 - 1 = 0, and 1 January, with m +
    // 9 = 10, gives 1532 / 5 = 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + t.day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The constant makes 1 January 1970 day 0: y is 1969, era 4, yoe 369 and doy 306, so doe is
    // 135080, and 4 * 146097 + 135080 = 719468.
    const int64_t days = era * 146097 + doe - 719468;
    return static_cast<std::time_t>(days * 86400 + t.hour * 3600 + t.minute * 60 + t.second);
}

void SetParts(std::tm* parts) {
    const LocalTime& set = state().clock;
    *parts = std::tm{};
    // std::tm counts years from 1900 and months from 0, so February 2024 becomes 124 and 1.
    parts->tm_year = set.year - 1900;
    parts->tm_mon = set.month - 1;
    parts->tm_mday = set.day;
    parts->tm_hour = set.hour;
    parts->tm_min = set.minute;
    parts->tm_sec = set.second;
    parts->tm_isdst = 0;
}

}  // namespace records

}  // namespace vekWatch
