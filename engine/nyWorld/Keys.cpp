// Keys.cpp - an entity's key source and the two key lookups of the engine.
#include <charconv>
#include <cstring>
#include <string>
#include <system_error>

#include "../nyKernel/RecordCall.h"
#include "ny/nyWorld.h"
#include "vekEngine.h"

namespace nyWorld {

void EntityKeys::Add(std::string key, std::string value) {
    pairs_.emplace_back(std::move(key), std::move(value));
}

const char* EntityKeys::Value(const char* key) const {
    if (key == nullptr) return nullptr;
    for (const auto& pair : pairs_) {
        if (pair.first == key) return pair.second.c_str();
    }
    return nullptr;
}

char* EntityKeys::MutableValue(const char* key) {
    if (key == nullptr) return nullptr;
    for (auto& pair : pairs_) {
        // &value[0] rather than data(): the caller writes through it, and
        // it is the stored text itself, so the change shows in Value().
        if (pair.first == key) return &pair.second[0];
    }
    return nullptr;
}

}  // namespace nyWorld

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

const char* SkipBlanks(const char* at, const char* end) {
    while (at != end && isBlank(*at)) ++at;
    return at;
}

// Three numbers separated by blanks, with blanks allowed around them and
// nothing else: a malformed key must not pass as coordinates. A leading
// '+' is accepted as a C-library parser would; from_chars alone rejects it.
bool ParseCoords(const char* text, float (&values)[3]) {
    const char* at = text;
    const char* const end = text + std::strlen(text);
    for (int i = 0; i < 3; ++i) {
        const char* start = SkipBlanks(at, end);
        if (i != 0 && start == at) return false;  // numbers must be apart
        if (start != end && *start == '+') {
            ++start;
            if (start != end && *start == '-') return false;
        }
        auto [next, error] = std::from_chars(start, end, values[i]);
        if (error != std::errc()) return false;
        at = next;
    }
    return SkipBlanks(at, end) == end;
}

}  // namespace

extern "C" char* vekQWorld_GetStringValue(void* keySource, const char* key) {
    nyRecord::Call("vekQWorld_GetStringValue", [&] {
        return nyRecord::Args(nyJournal::Value::Pointer(keySource), nyJournal::Value::Text(key));
    });
    if (keySource == nullptr) return nullptr;
    return static_cast<nyWorld::EntityKeys*>(keySource)->MutableValue(key);
}

extern "C" int vekQWorld_GetCoordsValue(void* keySource, const char* key, float* out) {
    nyRecord::Call("vekQWorld_GetCoordsValue", [&] {
        using nyJournal::Value;
        return nyRecord::Args(Value::Pointer(keySource), Value::Text(key), Value::Pointer(out));
    });
    if (keySource == nullptr || out == nullptr) return 0;
    const char* text = static_cast<const nyWorld::EntityKeys*>(keySource)->Value(key);
    float values[3];
    if (text == nullptr || !ParseCoords(text, values)) return 0;
    // Written only once all three parsed, so a malformed key leaves out as it was.
    out[0] = values[0];
    out[1] = values[1];
    out[2] = values[2];
    return 1;
}
