// RunRecord.h - what one run did and what the engine was asked for, taken
// from the stand-ins' inspection APIs, for the three report forms.
#ifndef VEKHOST_VEKHOST_RUN_RUNRECORD_H
#define VEKHOST_VEKHOST_RUN_RUNRECORD_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/EngineVerdict.h"
#include "driver/World.h"
#include "mapfile/MapParser.h"
#include "vekEngine.h"

namespace vekHost {

using vekDriver::kNoBrushModel;
using vekDriver::World;
using vekDriver::WorldEntity;

// An entity that is not the class's gets no index here.
constexpr long long kNoEntity = -1;

struct EntityRow {
    std::size_t mapIndex = 0;
    uint32_t line = 0;
    std::string classname;
    bool ofClass = false;   // handed to the class
    bool hasOrigin = false;  // a valid "origin" (always true for the class's own)
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    int32_t brushModel = kNoBrushModel;
    long createResult = 0;  // of CreateCustomStatic, for the class's own
};

// What every request row holds: the entity the request was made for (by
// the position address it passed), that position, and the shader named.
struct RequestRow {
    long long entity = kNoEntity;  // map index of the entity whose position was passed
    uint32_t line = 0;
    D3DXVECTOR3 position{};
    std::string shaderName;
    const void* shaderHandle = nullptr;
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

using vekDriver::LeakSummary;

struct FileStep {
    bool requested = false;
    bool done = false;
    std::string path;
};

struct RunRecord {
    std::string mapPath;
    std::string pluginPath;
    std::string className;
    std::string moduleText;
    std::string autosavePath;
    int32_t frames = 0;

    std::vector<EntityRow> entities;  // every map entity, in map order
    std::size_t classEntities = 0;
    std::string console;  // what the plug-in printed

    // The requests made while the world was built; those made during the
    // draw events are only counted, in the totals.
    std::vector<ProjectorRow> projectors;
    std::vector<LightRow> lights;
    std::size_t projectorRequests = 0;
    std::size_t lightRequests = 0;
    std::vector<ShaderRow> shaders;
    std::size_t shadersCreated = 0;
    std::size_t shadersDestroyed = 0;
    std::size_t shadersLive = 0;
    std::size_t badShaderDestroys = 0;
    uint64_t brushDraws = 0;            // every draw, counted
    std::vector<BrushRow> brushModels;  // by model, in order of first draw
    LeakSummary leaks;
    FileStep save;
    FileStep backup;

    // Why the run fails (exit status 1); empty for a clean run.
    std::vector<std::string> problems;
};

// Fills in what the engine stand-ins recorded and decides the problems.
// Call after the class object is deleted and before its library is
// unloaded: the tracker's tags point into the library.
void CollectEngineRecord(const World& world, const std::vector<MapEntity>& mapEntities,
                         RunRecord* record);

}  // namespace vekHost

#endif  // VEKHOST_VEKHOST_RUN_RUNRECORD_H
