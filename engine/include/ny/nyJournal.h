// nyJournal.h - the record of every engine call, kept by the stand-in
// engine libraries (it lives in nyKernel; the other three link to it).
//
// Every engine function appends one entry, in call order, across all four
// libraries: the function's name and its arguments as text. Tests and the
// reference host read it; nothing in a plug-in does. The stand-ins keep
// their calls' arguments as values and make the texts when Entries() is
// read, so a run of many calls that never reads them (a host building a
// large world) pays for little more than the counters. For timing the
// plug-in, CountersOnly still leaves the least of the stand-ins' own cost.
#ifndef NY_JOURNAL_H
#define NY_JOURNAL_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vekAbi.h"

namespace nyJournal {

struct Entry {
    std::string function;           // "vekQWorld_AllocateProj"
    std::vector<std::string> args;  // one text per argument, see the Arg helpers
};

enum class Mode {
    kFull,          // entries and counters
    kRequests,      // counters and the world's request lists, no entry: for a
                    // reader of what was asked for who never reads the calls
    kCountersOnly,  // counters only: no entry, no per-call record in the stand-ins
};

VEK_ENGINE_API void SetMode(Mode mode);
VEK_ENGINE_API Mode GetMode();

// Counts the call only; used where building the arguments would cost.
VEK_ENGINE_API void Count(const char* function);
// True when Note keeps entries (kFull), so callers can skip formatting.
VEK_ENGINE_API bool KeepsEntries();
// True when the stand-ins list each request they were given (kFull and
// kRequests), not only count it.
VEK_ENGINE_API bool KeepsRequests();

// One argument as a value, turned into its text (with the Arg helper of its
// kind) only when the entries are read. Texts are copied when noted.
struct Value {
    enum class Kind : uint8_t { kInt, kHex, kFloat, kPointer, kText, kBytes };
    Kind kind;
    uint32_t length;  // Bytes: how many
    union {
        int64_t integer;
        uint32_t hex;
        float real;
        const void* pointer;
        const char* text;  // Text: terminated, or null; Bytes: any bytes
    } data;

    static Value Int(int64_t value) {
        Value v = Of(Kind::kInt);
        v.data.integer = value;
        return v;
    }
    static Value Hex(uint32_t value) {
        Value v = Of(Kind::kHex);
        v.data.hex = value;
        return v;
    }
    static Value Float(float value) {
        Value v = Of(Kind::kFloat);
        v.data.real = value;
        return v;
    }
    static Value Pointer(const void* value) {
        Value v = Of(Kind::kPointer);
        v.data.pointer = value;
        return v;
    }
    static Value Text(const char* value) {
        Value v = Of(Kind::kText);
        v.data.text = value;
        return v;
    }
    static Value Bytes(const char* bytes, uint32_t count) {
        Value v = Of(Kind::kBytes);
        v.data.text = bytes;
        v.length = count;
        return v;
    }

private:
    static Value Of(Kind kind) { return Value{kind, 0, {0}}; }
};

// The counter of one function name: it lives as long as the process (Clear
// zeroes it), so a caller that always passes the same literal looks it up
// once. Null when there is no room for it.
struct Counter;
VEK_ENGINE_API Counter* CounterOf(const char* function);

// How a call is journalled: counts it on counter (looked up by name when
// null) and, in Full mode, keeps the entry with its arguments as values.
// function's text is the counter's.
VEK_ENGINE_API void Note(Counter* counter, const char* function, const Value* args,
                         std::size_t count);

// Entries appear in call order whichever way they were made; reading them
// renders what was noted since the last read.
VEK_ENGINE_API const std::vector<Entry>& Entries();
// Calls of one function since the last Clear, in either mode.
VEK_ENGINE_API std::size_t CallCount(const char* function);
// Forgets entries and counters. Does not reset the stand-ins' own state.
VEK_ENGINE_API void Clear();

// "function(arg, arg, ...)"
VEK_ENGINE_API std::string Describe(const Entry& entry);

// Argument texts, the same in every locale:
VEK_ENGINE_API std::string ArgInt(int64_t value);          // "-1"
VEK_ENGINE_API std::string ArgHex(uint32_t value);         // "0xFFFFFFFF"
VEK_ENGINE_API std::string ArgFloat(float value);          // shortest exact: "300", "-0.5", "nan"
VEK_ENGINE_API std::string ArgPointer(const void* value);  // "null" or "0x" + hex digits

}  // namespace nyJournal

#endif  // NY_JOURNAL_H
