// Journal.cpp - the one journal shared by the four stand-in libraries.
#include "ny/nyJournal.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "LastingState.h"

namespace nyJournal {

// What CounterOf hands out: a counter's own node, name and count.
struct Counter {
    std::string name;
    std::size_t count = 0;
};

namespace {

// Counters by name: the same function reaches here through string literals
// of different libraries, so the text is the key. Nodes of an unordered_map
// keep their address and Clear only zeroes counters, so a node can be handed
// out for good.
using CounterMap = std::unordered_map<std::string, Counter>;

// A call noted but not yet rendered into an Entry.
struct Pending {
    const Counter* counter;
    std::size_t firstArg;  // in State::args
    std::size_t argCount;
};

struct State {
    Mode mode = Mode::kFull;
    std::vector<Entry> entries;
    // Full mode's calls as values, rendered into entries when they are read:
    // a run that never reads them pays no formatting and little memory.
    std::vector<Pending> pending;
    std::size_t rendered = 0;  // pending calls already in entries
    // Every argument as passed, except that a text's pointer is left behind:
    // its bytes follow the texts before it in texts, and its length is kept.
    std::vector<Value> args;
    std::string texts;
    std::size_t textsRendered = 0;  // bytes of texts already rendered
    CounterMap counters;
    // Callers pass literals, so the pointer usually identifies the counter
    // without hashing the text; the slot's name is compared before use in
    // case a pointer was reused for other text.
    std::unordered_map<const char*, Counter*> byPointer;
};

State& Instance() { return nyRecord::LastingState<State>(); }

// Null when there is no room for a new counter.
Counter* FindOrAddCounter(const char* function) {
    if (function == nullptr) function = "(null)";
    State& s = Instance();
    auto hit = s.byPointer.find(function);
    if (hit != s.byPointer.end() && std::strcmp(hit->second->name.c_str(), function) == 0) {
        return hit->second;
    }
    try {
        // Made whole before it is inserted, so no counter is ever nameless.
        auto slot = s.counters.try_emplace(function, Counter{function, 0}).first;
        s.byPointer[function] = &slot->second;
        return &slot->second;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void Bump(const char* function) {
    // Without room the call goes uncounted; the engine function still works.
    if (Counter* counter = FindOrAddCounter(function)) ++counter->count;
}

std::string Render(const Value& arg, State& s) {
    switch (arg.kind) {
    case Value::Kind::kInt: return ArgInt(arg.data.integer);
    case Value::Kind::kHex: return ArgHex(arg.data.hex);
    case Value::Kind::kFloat: return ArgFloat(arg.data.real);
    case Value::Kind::kPointer: return ArgPointer(arg.data.pointer);
    default: {  // Text and Bytes, copied in call order
        std::string text = s.texts.substr(s.textsRendered, arg.length);
        s.textsRendered += arg.length;
        return text;
    }
    }
}

// Renders what was noted since the last read. Without room it stops before
// the call it could not render, and the rest waits for the next read.
void RenderPending(State& s) {
    if (s.rendered == s.pending.size()) return;
    try {
        s.entries.reserve(s.entries.size() + (s.pending.size() - s.rendered));
        for (; s.rendered < s.pending.size(); ++s.rendered) {
            const Pending& call = s.pending[s.rendered];
            const std::size_t textsBefore = s.textsRendered;
            try {
                Entry entry;
                entry.function = call.counter->name;
                entry.args.reserve(call.argCount);
                for (std::size_t i = 0; i < call.argCount; ++i)
                    entry.args.push_back(Render(s.args[call.firstArg + i], s));
                s.entries.push_back(std::move(entry));
            } catch (const std::bad_alloc&) {
                s.textsRendered = textsBefore;
                throw;
            }
        }
    } catch (const std::bad_alloc&) {
        return;
    }
    s.pending.clear();
    s.args.clear();
    s.texts.clear();
    s.rendered = 0;
    s.textsRendered = 0;
}

void Keep(State& s, const Counter* counter, const Value* args, std::size_t count) {
    const std::size_t argsBefore = s.args.size();
    const std::size_t textsBefore = s.texts.size();
    try {
        s.args.insert(s.args.end(), args, args + count);
        for (std::size_t i = argsBefore; i < argsBefore + count; ++i) {
            Value& value = s.args[i];
            if (value.kind == Value::Kind::kText) {
                const char* text = value.data.text == nullptr ? "(null)" : value.data.text;
                value.length = static_cast<uint32_t>(std::strlen(text));
                s.texts.append(text, value.length);
                value.data.text = nullptr;
            } else if (value.kind == Value::Kind::kBytes) {
                s.texts.append(value.data.text, value.length);
                value.data.text = nullptr;
            }
        }
        s.pending.push_back(Pending{counter, argsBefore, count});
    } catch (const std::bad_alloc&) {
        // The counter stands; only the entry is lost.
        s.args.resize(argsBefore);
        s.texts.resize(textsBefore);
    }
}

}  // namespace

void SetMode(Mode mode) { Instance().mode = mode; }

Mode GetMode() { return Instance().mode; }

bool KeepsEntries() { return Instance().mode == Mode::kFull; }

bool KeepsRequests() { return Instance().mode != Mode::kCountersOnly; }

Counter* CounterOf(const char* function) { return FindOrAddCounter(function); }

void Note(Counter* counter, const char* function, const Value* args, std::size_t count) {
    if (counter == nullptr) counter = FindOrAddCounter(function);
    // Without a counter there is no name to keep the entry under either.
    if (counter == nullptr) return;
    ++counter->count;
    State& s = Instance();
    if (s.mode == Mode::kFull) Keep(s, counter, args, count);
}

void Count(const char* function) { Bump(function); }

const std::vector<Entry>& Entries() {
    State& s = Instance();
    RenderPending(s);
    return s.entries;
}

std::size_t CallCount(const char* function) {
    if (function == nullptr) function = "(null)";
    const State& s = Instance();
    auto hit = s.byPointer.find(function);
    if (hit != s.byPointer.end() && std::strcmp(hit->second->name.c_str(), function) == 0) {
        return hit->second->count;
    }
    auto named = s.counters.find(function);
    return named == s.counters.end() ? 0 : named->second.count;
}

void Clear() {
    State& s = Instance();
    s.entries.clear();
    s.pending.clear();
    s.args.clear();
    s.texts.clear();
    s.rendered = 0;
    s.textsRendered = 0;
    for (auto& counter : s.counters) counter.second.count = 0;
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
    for (int i = 9; i >= 2; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = digits[value & 0xFu];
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
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, reinterpret_cast<std::uintptr_t>(value), 16);
    return "0x" + std::string(buffer, result.ptr);
}

}  // namespace nyJournal
