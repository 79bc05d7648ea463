// journal.cpp - the one journal shared by the four stand-in libraries.
#include "ny/nyJournal.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace nyJournal {
namespace {

using CounterMap = std::unordered_map<std::string, std::size_t>;

struct State {
    Mode mode = Mode::Full;
    std::vector<Entry> entries;
    // Counters by name: the same function reaches here through string
    // literals of different libraries, so the text is the key.
    CounterMap counters;
    // Callers pass literals, so the pointer usually identifies the counter
    // without hashing the text; the slot's key is compared before use in
    // case a pointer was reused for other text. Nodes of an unordered_map
    // keep their address, and Clear only zeroes counters, so slots stay valid.
    std::unordered_map<const char*, CounterMap::value_type*> byPointer;
};

// Built in static storage and never destroyed: a plug-in's static
// destructors, or a host's exit handler printing a report, may call in
// after this library's own statics are gone. Default-constructing State
// allocates nothing, so the first call cannot throw either.
State& state() {
    alignas(State) static unsigned char storage[sizeof(State)];
    static State* s = new (storage) State;
    return *s;
}

void bump(const char* function) {
    if (function == nullptr) function = "(null)";
    State& s = state();
    auto hit = s.byPointer.find(function);
    if (hit != s.byPointer.end() && std::strcmp(hit->second->first.c_str(), function) == 0) {
        ++hit->second->second;
        return;
    }
    try {
        auto& slot = *s.counters.try_emplace(function, 0).first;
        ++slot.second;
        s.byPointer[function] = &slot;
    } catch (const std::bad_alloc&) {
        // The call goes uncounted; the engine function itself still works.
    }
}

}  // namespace

void SetMode(Mode mode) { state().mode = mode; }

Mode GetMode() { return state().mode; }

bool KeepsEntries() { return state().mode == Mode::Full; }

void Record(const char* function, std::vector<std::string> args) {
    bump(function);
    if (!KeepsEntries()) return;
    try {
        state().entries.push_back(Entry{ArgText(function), std::move(args)});
    } catch (const std::bad_alloc&) {
        // The counter above stands; only the entry is lost.
    }
}

void Count(const char* function) { bump(function); }

const std::vector<Entry>& Entries() { return state().entries; }

std::size_t CallCount(const char* function) {
    if (function == nullptr) function = "(null)";
    const State& s = state();
    auto hit = s.byPointer.find(function);
    if (hit != s.byPointer.end() && std::strcmp(hit->second->first.c_str(), function) == 0) {
        return hit->second->second;
    }
    auto named = s.counters.find(function);
    return named == s.counters.end() ? 0 : named->second;
}

void Clear() {
    State& s = state();
    s.entries.clear();
    for (auto& counter : s.counters) counter.second = 0;
}

std::string Describe(const Entry& entry) {
    std::string text = entry.function;
    text += '(';
    for (std::size_t i = 0; i < entry.args.size(); ++i) {
        if (i != 0) text += ", ";
        text += entry.args[i];
    }
    text += ')';
    return text;
}

std::string ArgInt(int64_t value) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string ArgHex(uint32_t value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "0x00000000";
    for (int i = 9; i >= 2; --i, value >>= 4) text[static_cast<std::size_t>(i)] = digits[value & 0xFu];
    return text;
}

std::string ArgFloat(float value) {
    // to_chars would give "-nan" for a NaN with the sign bit set; the sign
    // of a NaN carries no meaning for a reader of the journal.
    if (std::isnan(value)) return "nan";
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string ArgPointer(const void* value) {
    if (value == nullptr) return "null";
    char buffer[2 + 2 * sizeof(void*)];
    auto result = std::to_chars(buffer, buffer + sizeof buffer,
                                reinterpret_cast<std::uintptr_t>(value), 16);
    return "0x" + std::string(buffer, result.ptr);
}

std::string ArgText(const char* value) { return value == nullptr ? "(null)" : value; }

}  // namespace nyJournal
