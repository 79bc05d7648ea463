#include "WorldBuild.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "cusOmni2.h"
#include "mapfile/MapKeyValues.h"
#include "mapfile/MapParser.h"
#include "ny/nyWorld.h"

namespace vekBench {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool SameAsciiName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y) return false;
    }
    return true;
}

const std::string* FindKey(const vekHost::MapEntity& entity, const char* key) {
    for (const auto& pair : entity.keys)
        if (pair.first == key) return &pair.second;
    return nullptr;
}

// The plug-in keeps the record's address and hands the position field's
// address to the engine, so both stay put from creation to release.
struct WorldEntity {
    vekQEntityRef record{};
    nyWorld::EntityKeys keys;
};

}  // namespace

WorldBuildResult BuildWorld(std::string_view mapText, vekCustomClass* light,
                            std::string_view className) {
    WorldBuildResult result;
    Clock::time_point start = Clock::now();
    auto map = std::make_unique<vekHost::MapParseResult>(vekHost::ParseMap(mapText, "map"));
    result.times.parse = SecondsSince(start);
    if (!map->ok) {
        result.error = map->error;
        return result;
    }
    result.mapEntities = map->entities.size();

    start = Clock::now();
    std::size_t count = 0;
    for (const vekHost::MapEntity& entity : map->entities) {
        const std::string* name = FindKey(entity, "classname");
        if (name != nullptr && SameAsciiName(*name, className)) ++count;
    }
    auto world = std::make_unique<std::vector<WorldEntity>>(count);
    std::size_t next = 0;
    for (const vekHost::MapEntity& source : map->entities) {
        const std::string* name = FindKey(source, "classname");
        if (name == nullptr || !SameAsciiName(*name, className)) continue;
        WorldEntity& entity = (*world)[next++];
        // Copies, as the host keeps the parsed map for its report.
        for (const auto& pair : source.keys) entity.keys.Add(pair.first, pair.second);
        if (const std::string* origin = FindKey(source, "origin")) {
            float point[3];
            if (!vekHost::ParseOrigin(*origin, point)) {
                result.error = "origin '" + *origin + "' is not three finite numbers";
                return result;
            }
            entity.record.position = {point[0], point[1], point[2]};
        }
        int32_t model = -1;
        if (const std::string* value = FindKey(source, "model")) {
            if (!vekHost::ParseBrushModel(*value, &model)) model = -1;
        }
        entity.record.brushModel = model;
    }
    result.classEntities = count;
    result.times.keys = SecondsSince(start);

    start = Clock::now();
    for (WorldEntity& entity : *world) light->CreateCustomStatic(&entity.record, &entity.keys);
    result.times.create = SecondsSince(start);

    for (int32_t event : {OMNI2_EVENT_DRAW, OMNI2_EVENT_RELEASE}) {
        start = Clock::now();
        for (WorldEntity& entity : *world) {
            vekEntityEventRoutine routine = entity.record.eventRoutine;
            if (routine != nullptr) routine(&entity.record, 0, event, 0, 0);
        }
        (event == OMNI2_EVENT_DRAW ? result.times.draw : result.times.release) =
            SecondsSince(start);
    }

    start = Clock::now();
    world.reset();
    map.reset();
    result.times.remove = SecondsSince(start);
    result.ok = true;
    return result;
}

}  // namespace vekBench
