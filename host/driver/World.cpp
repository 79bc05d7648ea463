// The class's entities: records and key sources built from the map, then
// handed to the class and sent their events.
#include "World.h"

#include "AsciiNames.h"
#include "NumberFormat.h"
#include "mapfile/MapKeyValues.h"

namespace vekDriver {

using vekHost::IntText;
using vekHost::ParseBrushModel;
using vekHost::ParseOrigin;
using vekHost::SameAsciiName;

// Compares the key exactly and stops at the first match, so of two equal keys the earlier one
// counts. The pointer leads into the entity's own list and holds only while that list is
// unchanged; null means the key is absent, which is not the same as an empty value.
const std::string* FindMapKey(const MapEntity& entity, const char* key) {
    for (const auto& pair : entity.keys)
        if (pair.first == key) return &pair.second;
    return nullptr;
}

namespace {

bool IsOfClass(const MapEntity& entity, const std::string& className) {
    const std::string* name = FindMapKey(entity, "classname");
    return name != nullptr && SameAsciiName(*name, className);
}

}  // namespace

// Works once per World: built_ is set before anything can fail, so a second call is refused even
// after a bad origin. On that failure the entities are dropped, leaving none rather than some.
bool World::Build(const std::vector<MapEntity>& mapEntities, const std::string& className,
                  const std::string& mapName, std::string* error) {
    if (built_) {
        *error = "the world is built already";
        return false;
    }
    built_ = true;
    std::size_t count = 0;
    for (const MapEntity& entity : mapEntities)
        if (IsOfClass(entity, className)) ++count;
    // Sized once, by a count with the same test as the loop below, so next stays in range.
    // CreateAll hands out the addresses of records and keys inside this array, and FindByPosition
    // measures by it, so it must not grow or move afterwards.
    entities_ = std::vector<WorldEntity>(count);

    std::size_t next = 0;
    for (std::size_t i = 0; i < mapEntities.size(); ++i) {
        const MapEntity& source = mapEntities[i];
        if (!IsOfClass(source, className)) continue;
        WorldEntity& entity = entities_[next++];
        entity.mapIndex = i;
        entity.line = source.line;
        entity.column = source.column;
        for (const auto& pair : source.keys) entity.keys.Add(pair.first, pair.second);

        if (const std::string* origin = FindMapKey(source, "origin")) {
            float point[3];
            if (!ParseOrigin(*origin, point)) {
                *error = mapName + ":" + IntText(source.line) + ":" + IntText(source.column) +
                         ": entity " + IntText(static_cast<long long>(i)) + " (" + className +
                         "): origin '" + *origin + "' is not three finite numbers";
                entities_.clear();
                return false;
            }
            entity.record.position = {point[0], point[1], point[2]};
        }
        int32_t model = kNoBrushModel;
        if (const std::string* value = FindMapKey(source, "model")) {
            // Any other model text names a model file, which is no brush model.
            if (!ParseBrushModel(*value, &model)) model = kNoBrushModel;
        }
        entity.record.brushModel = model;
    }
    return true;
}

void World::CreateAll(ClassObject custom) {
    for (WorldEntity& entity : entities_) {
        entity.createResult = custom.CreateCustomStatic(&entity.record, &entity.keys);
        entity.created = true;
    }
}

void World::SendEvent(int32_t event) {
    for (WorldEntity& entity : entities_) {
        // Read anew from the record for each event, so a routine set during creation or changed by
        // an earlier event is the one called. An entity without one is skipped.
        vekEntityEventRoutine routine = entity.record.eventRoutine;
        if (routine != nullptr) routine(&entity.record, 0, event, 0, 0);
    }
}

// With two entities and two frames the draws go 0, 1, 0, 1, then each gets its release. Zero or
// negative frames draw nothing but still create and release.
void World::Run(ClassObject custom, int32_t frames) {
    CreateAll(custom);
    for (int32_t frame = 0; frame < frames; ++frame) SendEvent(kEventDraw);
    SendEvent(kEventRelease);
}

const WorldEntity* World::FindByPosition(const D3DXVECTOR3* address) const {
    // The records lie in one array, so the address gives the index at once;
    // a map of many entities makes many requests.
    if (entities_.empty()) return nullptr;
    const auto first = reinterpret_cast<uintptr_t>(&entities_.front().record.position);
    const auto target = reinterpret_cast<uintptr_t>(address);
    if (target < first) return nullptr;
    // Neighbouring positions lie sizeof(WorldEntity) apart. Were that 200 bytes, an offset of 400
    // would give index 2, while 404 leaves a remainder and finds nothing. The test above keeps the
    // unsigned subtraction from wrapping.
    const uintptr_t offset = target - first;
    const std::size_t index = offset / sizeof(WorldEntity);
    if (offset % sizeof(WorldEntity) != 0 || index >= entities_.size()) return nullptr;
    return &entities_[index];
}

}  // namespace vekDriver
