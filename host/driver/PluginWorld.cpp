// The class's entities: records and key sources built from the map, then
// handed to the class and sent their events.
#include "driver/PluginWorld.h"

#include "common/AsciiNames.h"
#include "driver/CallGuard.h"
#include "common/NumberFormat.h"
#include "common/QuotedExcerpt.h"
#include "mapfile/MapKeyValues.h"

namespace vekDriver {

using vekHost::IntText;
using vekHost::MapKey;
using vekHost::MapKeys;
using vekHost::ParseBrushModel;
using vekHost::ParseOrigin;
using vekHost::SameAsciiName;
using vekHost::UnsignedText;

namespace {

bool IsOfClass(const MapEntity& entity, const std::string& className) {
    const MapKey* name = entity.keys.Classname();
    return name != nullptr && SameAsciiName(name->value(), className);
}

std::string Place(const std::string& mapName, const MapKey& pair) {
    return mapName + ":" + IntText(pair.line) + ":" + IntText(pair.column) + ": ";
}

// Keys are short, but a value may run to a thousand bytes.
std::string Quoted(std::string_view text) { return vekHost::QuotedExcerpt(text, '"'); }

// An entity's pairs compared pair with pair cost nothing while they are
// few, as edited entities' are; past this many they are hashed, so that an
// entity of a million keys costs a million looks, not half a million
// million comparisons.
constexpr std::size_t kPairwiseKeys = 16;

// FNV-1a over the key's bytes: keys are short (at most 63 bytes).
uint32_t KeyHash(std::string_view key) {
    uint32_t hash = 2166136261u;
    for (char c : key) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

}  // namespace

std::string PluginWorld::EntityName(std::size_t mapIndex, const std::string& className) {
    return "entity " + IntText(static_cast<long long>(mapIndex)) + " (" + className + ")";
}

void PluginWorld::FindEarlierKeys(const MapKeys& keys, std::vector<uint32_t>* earlier) {
    const std::size_t count = keys.size();
    earlier->assign(count, kNoEarlierKey);
    if (count <= kPairwiseKeys) {
        for (std::size_t later = 1; later < count; ++later) {
            for (std::size_t first = 0; first < later; ++first) {
                if (keys[first].key() != keys[later].key()) continue;
                (*earlier)[later] = static_cast<uint32_t>(first);
                break;
            }
        }
        return;
    }
    // Open addressing over the first pair of each key, at most half full;
    // the pairs' indices fit 32 bits, as MapKeys counts them.
    std::size_t slots = 1;
    while (slots < count * 2) slots *= 2;
    std::vector<uint32_t> table(slots, kNoEarlierKey);
    const std::size_t mask = slots - 1;
    for (std::size_t at = 0; at < count; ++at) {
        const std::string_view key = keys[at].key();
        for (std::size_t slot = KeyHash(key) & mask;; slot = (slot + 1) & mask) {
            const uint32_t first = table[slot];
            if (first == kNoEarlierKey) {
                table[slot] = static_cast<uint32_t>(at);
                break;
            }
            if (keys[first].key() == key) {
                (*earlier)[at] = first;
                break;
            }
        }
    }
}

void PluginWorld::WarnOfDuplicates(const MapEntity& source, std::size_t mapIndex,
                                   const std::string& className, const std::string& mapName) {
    const MapKeys& keys = source.keys;
    if (keys.size() < 2) return;
    FindEarlierKeys(keys, &earlierKeys_);
    for (std::size_t later = 1; later < keys.size(); ++later) {
        const uint32_t first = earlierKeys_[later];
        if (first == kNoEarlierKey) continue;
        const MapKey& pair = keys[later];
        if (duplicatesNamed_ == kMostDuplicatesNamed) {
            if (duplicatesUnnamed_++ == 0) firstUnnamed_ = Place(mapName, pair);
            if (lastUnnamedEntity_ != mapIndex) {
                lastUnnamedEntity_ = mapIndex;
                ++unnamedEntities_;
            }
            continue;
        }
        ++duplicatesNamed_;
        const MapKey& earlier = keys[first];
        warnings_.push_back(Place(mapName, pair) + "warning: " + EntityName(mapIndex, className) +
                            ": key " + Quoted(pair.key()) + " is given twice, at " +
                            IntText(earlier.line) + ":" + IntText(earlier.column) + " and " +
                            IntText(pair.line) + ":" + IntText(pair.column) +
                            "; the first value is used");
    }
}

namespace {

// The map indexes of the class's entities, and how many pairs they hold,
// picked once: their class names lie spread over the whole map text, so
// every look at them is a miss.
std::vector<std::size_t> PickClassEntities(const MapParseResult& map, const std::string& className,
                                           std::size_t* pairs) {
    std::vector<std::size_t> picked;
    picked.reserve(map.entities.size());  // room never reached is never touched
    *pairs = 0;
    for (std::size_t i = 0; i < map.entities.size(); ++i) {
        const MapEntity& entity = map.entities[i];
        if (!IsOfClass(entity, className)) continue;
        picked.push_back(i);
        *pairs += entity.keys.size();
    }
    return picked;
}

}  // namespace

bool PluginWorld::TakeEntity(MapParseResult& map, std::size_t mapIndex,
                             const std::string& className, const std::string& mapName,
                             nyWorld::EntityKey** nextKey, WorldEntity* entity,
                             std::string* error) {
    const MapEntity& source = map.entities[mapIndex];
    entity->mapIndex = mapIndex;
    entity->line = source.line;
    entity->column = source.column;
    // The texts were terminated in place by the reader; the key source
    // points at them.
    nyWorld::EntityKey* pairs = *nextKey;
    for (std::size_t k = 0; k < source.keys.size(); ++k) {
        const MapKey& pair = source.keys[k];
        pairs[k] = nyWorld::EntityKey{pair.key().data(), map.MutableText(pair.value())};
    }
    entity->keys = nyWorld::EntityKeys(pairs, source.keys.size());
    *nextKey += source.keys.size();
    WarnOfDuplicates(source, mapIndex, className, mapName);

    if (const MapKey* origin = source.keys.Find("origin")) {
        float point[3];
        if (!ParseOrigin(origin->value(), point)) {
            *error = Place(mapName, *origin) + EntityName(mapIndex, className) + ": origin " +
                     vekHost::QuotedExcerpt(origin->value(), '\'') + " is not three finite numbers";
            return false;
        }
        entity->record.position = {point[0], point[1], point[2]};
    }
    int32_t model = kNoBrushModel;
    if (const MapKey* value = source.keys.Find("model")) {
        // Any other model text names a model file, which is no brush model.
        if (!ParseBrushModel(value->value(), &model)) {
            model = kNoBrushModel;
            warnings_.push_back(Place(mapName, *value) +
                                "warning: " + EntityName(mapIndex, className) + ": model " +
                                Quoted(value->value()) +
                                " is not \"*N\": a model file, so no brush model");
        }
    }
    entity->record.brushModel = model;
    return true;
}

void PluginWorld::WarnOfUnnamedDuplicates() {
    if (duplicatesUnnamed_ == 0) return;
    warnings_.push_back(firstUnnamed_ + "warning: " + UnsignedText(duplicatesUnnamed_) + " more " +
                        (duplicatesUnnamed_ == 1 ? "key" : "keys") +
                        " given twice, from here on in " + UnsignedText(unnamedEntities_) +
                        (unnamedEntities_ == 1 ? " entity" : " entities") +
                        ", not named one by one; the first value of each is used");
}

bool PluginWorld::Build(MapParseResult& map, const std::string& className,
                        const std::string& mapName, std::string* error) {
    if (built_) {
        *error = "the world is built already";
        return false;
    }
    built_ = true;
    if (!map.entities.empty() && !map.OwnsText()) {
        *error = mapName + ": the map's texts are not terminated; read it with ParseMapText";
        return false;
    }
    std::size_t pairs = 0;
    const std::vector<std::size_t> picked = PickClassEntities(map, className, &pairs);
    entities_ = std::vector<WorldEntity>(picked.size());
    keys_ = std::vector<nyWorld::EntityKey>(pairs);
    nyWorld::EntityKey* nextKey = keys_.data();
    for (std::size_t next = 0; next < picked.size(); ++next) {
        if (!TakeEntity(map, picked[next], className, mapName, &nextKey, &entities_[next], error)) {
            entities_.clear();
            keys_.clear();
            return false;
        }
    }
    std::vector<uint32_t>().swap(earlierKeys_);
    WarnOfUnnamedDuplicates();
    return true;
}

void PluginWorld::CreateAll(ClassObject custom) {
    for (WorldEntity& entity : entities_) {
        const CallPlace place(static_cast<long long>(entity.mapIndex), 0);
        entity.createResult = custom.CreateCustomStatic(&entity.record, &entity.keys);
        entity.created = true;
    }
}

void PluginWorld::SendEvent(int32_t event) {
    if (event == kEventDraw) ++draws_;
    const int32_t during = event == kEventDraw      ? draws_
                           : event == kEventRelease ? kDuringRelease
                                                    : 0;
    for (WorldEntity& entity : entities_) {
        vekEntityEventRoutine routine = entity.record.eventRoutine;
        if (routine == nullptr) continue;
        const CallPlace place(static_cast<long long>(entity.mapIndex), during);
        GuardedCall("the event routine", [&] { routine(&entity.record, 0, event, 0, 0); });
    }
}

void PluginWorld::Run(ClassObject custom, int32_t frames, WorldProgress* progress) {
    if (!Faulted()) {
        if (progress != nullptr) progress->StartCreating(entities_.size());
        CreateAll(custom);
        if (progress != nullptr) progress->EndCreating();
    }
    if (!Faulted()) {
        if (progress != nullptr) progress->StartDrawing(frames);
        for (int32_t frame = 0; frame < frames && !Faulted(); ++frame) {
            SendEvent(kEventDraw);
            if (progress != nullptr) progress->Drew(frame + 1);
        }
        if (progress != nullptr) progress->EndDrawing();
    }
    SendEvent(kEventRelease);
}

const WorldEntity* PluginWorld::FindByPosition(const D3DXVECTOR3* address) const {
    // The records lie in one array, so the address gives the index at once;
    // a map of many entities makes many requests.
    if (entities_.empty()) return nullptr;
    const auto first = reinterpret_cast<uintptr_t>(&entities_.front().record.position);
    const auto target = reinterpret_cast<uintptr_t>(address);
    if (target < first) return nullptr;
    const uintptr_t offset = target - first;
    const std::size_t index = offset / sizeof(WorldEntity);
    if (offset % sizeof(WorldEntity) != 0 || index >= entities_.size()) return nullptr;
    return &entities_[index];
}

}  // namespace vekDriver
