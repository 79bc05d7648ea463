// Keys.cpp - an entity's key source and the two key lookups of the engine.
#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>

#include "../nyKernel/RecordCall.h"
#include "ny/nyWorld.h"
#include "vekEngine.h"

namespace nyWorld {

namespace {

std::unique_ptr<char[]> CopyOf(const std::string& text) {
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

}  // namespace

void EntityKeys::Add(std::string key, std::string value) {
    if (owned_ == nullptr) {
        owned_ = std::make_unique<OwnedPairs>();
        // Pairs viewed so far stay, in front of the added ones.
        owned_->pairs.assign(pairs_, pairs_ + count_);
    }
    std::unique_ptr<char[]> keyText = CopyOf(key);
    std::unique_ptr<char[]> valueText = CopyOf(value);
    owned_->pairs.reserve(owned_->pairs.size() + 1);
    owned_->texts.reserve(owned_->texts.size() + 2);
    owned_->pairs.push_back(EntityKey{keyText.get(), valueText.get()});
    owned_->texts.push_back(std::move(keyText));
    owned_->texts.push_back(std::move(valueText));
    pairs_ = owned_->pairs.data();
    count_ = owned_->pairs.size();
}

char* EntityKeys::Find(const char* key) const {
    if (key == nullptr) return nullptr;
    for (std::size_t i = 0; i < count_; ++i) {
        if (std::strcmp(pairs_[i].key, key) == 0) return pairs_[i].value;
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
// Unlike the host's map reader (ParseOrigin in host/mapfile/MapKeyValues.h),
// "nan" and "inf" are numbers here: the engine hands a plug-in any key's
// coordinates as its C library reads them, and what it makes of them is
// the plug-in's matter. The host refuses a non-finite "origin" before the
// run, so the plan and the reports never hold one. The stand-ins link no
// host code, hence the second reader.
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
