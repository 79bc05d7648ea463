// EngineRows.h - what the engine stand-ins were asked for in a run, read
// into rows that own their texts: each entity's keys as read, every
// request with the entity it was made for, the shaders and the brush
// models drawn. Nothing in them points into the world or the map, which
// may be gone by the time a report reads them.
#ifndef VEKHOST_SESSION_ENGINEROWS_H
#define VEKHOST_SESSION_ENGINEROWS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/PluginWorld.h"
#include "mapfile/MapParser.h"
#include "vekEngine.h"

namespace vekDriver {

// An entity that is not the class's gets no index here.
constexpr long long kNoEntity = -1;

struct EntityRow {
    std::size_t mapIndex = 0;
    uint32_t line = 0;
    std::string classname;
    bool ofClass = false;    // handed to the class
    bool hasOrigin = false;  // a valid "origin" (always true for the class's own)
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    int32_t brushModel = kNoBrushModel;
    long createResult = 0;  // of CreateCustomStatic, for the class's own
    bool originKey =
        false;             // the map gives it an "origin" (the plan may mark it elsewhere without)
    uint32_t brushes = 0;  // its brush blocks, drawn or not: the map's, counted by its reader
    uint32_t patches = 0;
};

// What every request row holds: the entity the request was made for (by
// the position address it passed), that position, and the shader named.
struct RequestRow {
    long long entity = kNoEntity;  // map index of the entity whose position was passed
    uint32_t line = 0;
    D3DXVECTOR3 position{};
    std::string shaderName;
    const void* shaderHandle = nullptr;  // an identity only, never followed
};

struct ProjectorRow : RequestRow {
    D3DXVECTOR3 axis{};
    int32_t kind = 0;
    uint32_t color = 0;
    float radius = 0.0f;
    float height = 0.0f;
    float angle = 0.0f;
    int32_t arg9 = 0;  // the four constants behind height, passed as the plug-in gives them
    int32_t arg10 = 0;
    uint16_t arg11 = 0;
    int32_t arg12 = 0;
    bool granted = false;  // the world handed a record back
};

struct LightRow : RequestRow {
    float radius = 0.0f;
    uint32_t diffuse = 0;
    uint32_t ambient = 0;
};

struct ShaderRow {
    const void* handle = nullptr;
    std::string name;
    bool live = false;
};

struct BrushRow {
    int32_t model = kNoBrushModel;
    uint64_t draws = 0;
};

struct EngineRows {
    std::vector<EntityRow> entities;  // every map entity, in map order
    std::size_t classEntities = 0;
    // The requests made while the world was built; those made during the
    // draw events are only counted, in the totals.
    std::vector<ProjectorRow> projectors;
    std::vector<LightRow> lights;
    std::size_t projectorRequests = 0;
    std::size_t lightRequests = 0;
    std::vector<ShaderRow> shaders;
    uint64_t brushDraws = 0;            // every draw, counted
    std::vector<BrushRow> brushModels;  // by model, in order of first draw
};

// The rows of a run on world, built from mapEntities: the class's own
// entities as the world holds them, the others as the map gives them.
EngineRows CollectEngineRows(const PluginWorld& world,
                             const std::vector<vekHost::MapEntity>& mapEntities);

}  // namespace vekDriver

#endif  // VEKHOST_SESSION_ENGINEROWS_H
