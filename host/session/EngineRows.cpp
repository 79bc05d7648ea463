// Reading the stand-ins' records of a run into rows of its own.
#include "session/EngineRows.h"

#include <utility>

#include "mapfile/MapKeyValues.h"
#include "ny/nyShader.h"
#include "ny/nyWorld.h"

namespace vekDriver {

namespace {

using vekHost::MapEntity;
using vekHost::MapKey;
using vekHost::ParseOrigin;

void CollectEntities(const PluginWorld& world, const std::vector<MapEntity>& mapEntities,
                     EngineRows* rows) {
    rows->entities.resize(mapEntities.size());
    for (const WorldEntity& entity : world.Entities()) {
        EntityRow& row = rows->entities[entity.mapIndex];
        row.ofClass = true;
        row.hasOrigin = true;
        row.position = entity.record.position;
        row.brushModel = entity.record.brushModel;
        row.createResult = entity.createResult;
    }
    for (std::size_t i = 0; i < mapEntities.size(); ++i) {
        EntityRow& row = rows->entities[i];
        const MapEntity& source = mapEntities[i];
        row.mapIndex = i;
        row.line = source.line;
        if (const MapKey* name = source.keys.Classname()) row.classname = name->value();
        const MapKey* origin = source.keys.Find("origin");
        row.originKey = origin != nullptr;
        // The class's own have their position from the world already.
        if (row.ofClass) continue;
        float point[3];
        if (origin != nullptr) {
            if (ParseOrigin(origin->value(), point)) {
                row.hasOrigin = true;
                row.position = {point[0], point[1], point[2]};
            }
        }
    }
    rows->classEntities = world.Entities().size();
}

// The entity whose position field the plug-in passed.
void Locate(const PluginWorld& world, const D3DXVECTOR3* address, long long* entity,
            uint32_t* line) {
    if (const WorldEntity* found = world.FindByPosition(address)) {
        *entity = static_cast<long long>(found->mapIndex);
        *line = found->line;
    }
}

// Requests mostly name the shader the one before named: its name is
// looked up once for the run of them.
class ShaderNames {
public:
    const std::string& Of(vekShaderHandle shader) {
        if (!known_ || shader != last_) {
            name_ = nyShader::NameOf(shader);
            last_ = shader;
            known_ = true;
        }
        return name_;
    }

private:
    bool known_ = false;
    vekShaderHandle last_ = nullptr;
    std::string name_;
};

// The fields of a row that only its kind of request has.
ProjectorRow KindFields(const nyWorld::ProjectorRequest& request) {
    ProjectorRow row;
    row.axis = request.direction;
    row.kind = request.kind;
    row.color = request.color;
    row.radius = request.radius;
    row.height = request.height;
    row.angle = request.angle;
    row.arg9 = request.arg9;
    row.arg10 = request.arg10;
    row.arg11 = request.arg11;
    row.arg12 = request.arg12;
    row.granted = request.projector != nullptr;
    return row;
}

LightRow KindFields(const nyWorld::LightRequest& request) {
    LightRow row;
    row.radius = request.radius;
    row.diffuse = request.diffuse;
    row.ambient = request.ambient;
    return row;
}

// A row for each request, its kind's fields and those every request has.
template <typename Request, typename Row>
void CollectRows(const PluginWorld& world, const std::vector<Request>& requests,
                 ShaderNames* shaderNames, std::vector<Row>* rows) {
    // Sized once: growing a list of a million rows would hold it twice.
    rows->reserve(requests.size());
    for (const Request& request : requests) {
        Row row = KindFields(request);
        Locate(world, request.positionAddress, &row.entity, &row.line);
        row.position = request.position;
        row.shaderHandle = request.shader;
        row.shaderName = shaderNames->Of(request.shader);
        rows->push_back(std::move(row));
    }
}

void CollectRequests(const PluginWorld& world, EngineRows* rows) {
    ShaderNames shaderNames;
    CollectRows(world, nyWorld::Projectors(), &shaderNames, &rows->projectors);
    CollectRows(world, nyWorld::Lights(), &shaderNames, &rows->lights);
    rows->projectorRequests = nyWorld::ProjectorCount();
    rows->lightRequests = nyWorld::LightCount();
    for (const nyWorld::BrushDrawTally& tally : nyWorld::BrushDrawsByModel()) {
        rows->brushModels.push_back(BrushRow{tally.model, tally.draws});
        rows->brushDraws += tally.draws;
    }
}

void CollectShaders(EngineRows* rows) {
    for (const nyShader::Created& created : nyShader::Creations())
        rows->shaders.push_back(
            ShaderRow{created.handle, created.name, nyShader::IsLive(created.handle)});
}

}  // namespace

EngineRows CollectEngineRows(const PluginWorld& world, const std::vector<MapEntity>& mapEntities) {
    EngineRows rows;
    CollectEntities(world, mapEntities, &rows);
    CollectRequests(world, &rows);
    CollectShaders(&rows);
    return rows;
}

}  // namespace vekDriver
