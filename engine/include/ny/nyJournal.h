// nyJournal.h - the record of every engine call, kept by the stand-in
// engine libraries (it lives in nyKernel; the other three link to it).
//
// Every engine function appends one entry, in call order, across all four
// libraries: the function's name and its arguments as text. Tests and the
// reference host read it; nothing in a plug-in does.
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
    Full,          // entries and counters
    CountersOnly,  // counters only: no entry, no per-call record in the stand-ins
};

VEK_ENGINE_API void SetMode(Mode mode);
VEK_ENGINE_API Mode GetMode();

// Appends an entry (in Full mode) and counts the call (always).
VEK_ENGINE_API void Record(const char* function, std::vector<std::string> args);
// Counts the call only; used where building the arguments would cost.
VEK_ENGINE_API void Count(const char* function);
// True when Record would keep the entry, so callers can skip formatting.
VEK_ENGINE_API bool KeepsEntries();

VEK_ENGINE_API const std::vector<Entry>& Entries();
// Calls of one function since the last Clear, in either mode.
VEK_ENGINE_API std::size_t CallCount(const char* function);
// Forgets entries and counters. Does not reset the stand-ins' own state.
VEK_ENGINE_API void Clear();

// "function(arg, arg, ...)"
VEK_ENGINE_API std::string Describe(const Entry& entry);

// Argument texts, the same in every locale:
VEK_ENGINE_API std::string ArgInt(int64_t value);         // "-1"
VEK_ENGINE_API std::string ArgHex(uint32_t value);        // "0xFFFFFFFF"
VEK_ENGINE_API std::string ArgFloat(float value);         // shortest exact: "300", "-0.5", "nan"
VEK_ENGINE_API std::string ArgPointer(const void* value); // "null" or "0x" + hex digits
VEK_ENGINE_API std::string ArgText(const char* value);    // the text itself, "(null)" for null

}  // namespace nyJournal

#endif  // NY_JOURNAL_H
