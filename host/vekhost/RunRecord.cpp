// Reading the stand-ins' records into the run's record.
#include "RunRecord.h"

#include "NumberFormat.h"
#include "mapfile/MapKeyValues.h"
#include "ny/nyConsole.h"
#include "ny/nyMemLeak.h"
#include "ny/nyShader.h"
#include "ny/nyWorld.h"

namespace vekHost {

namespace {

void CollectEntities(const World& world, const std::vector<MapEntity>& mapEntities,
                     RunRecord* record) {
    record->entities.resize(mapEntities.size());
    for (std::size_t i = 0; i < mapEntities.size(); ++i) {
        EntityRow& row = record->entities[i];
        const MapEntity& source = mapEntities[i];
        row.mapIndex = i;
        row.line = source.line;
        if (const std::string* name = FindMapKey(source, "classname")) row.classname = *name;
        float point[3];
        if (const std::string* origin = FindMapKey(source, "origin")) {
            if (ParseOrigin(*origin, point)) {
                row.hasOrigin = true;
                row.position = {point[0], point[1], point[2]};
            }
        }
    }
    for (const WorldEntity& entity : world.Entities()) {
        EntityRow& row = record->entities[entity.mapIndex];
        row.ofClass = true;
        row.hasOrigin = true;
        row.position = entity.record.position;
        row.brushModel = entity.record.brushModel;
        row.createResult = entity.createResult;
    }
    record->classEntities = world.Entities().size();
}

// The entity whose position field the plug-in passed.
void Locate(const World& world, const D3DXVECTOR3* address, long long* entity, uint32_t* line) {
    if (const WorldEntity* found = world.FindByPosition(address)) {
        *entity = static_cast<long long>(found->mapIndex);
        *line = found->line;
    }
}

void CollectRequests(const World& world, RunRecord* record) {
    for (const nyWorld::ProjectorRequest& request : nyWorld::Projectors()) {
        ProjectorRow row;
        Locate(world, request.positionAddress, &row.entity, &row.line);
        row.position = request.position;
        row.axis = request.direction;
        row.kind = request.kind;
        row.shaderHandle = request.shader;
        row.shaderName = nyShader::NameOf(request.shader);
        row.color = request.color;
        row.radius = request.radius;
        row.height = request.height;
        row.granted = request.projector != nullptr;
        record->projectors.push_back(row);
    }
    for (const nyWorld::LightRequest& request : nyWorld::Lights()) {
        LightRow row;
        Locate(world, request.positionAddress, &row.entity, &row.line);
        row.position = request.position;
        row.radius = request.radius;
        row.diffuse = request.diffuse;
        row.ambient = request.ambient;
        row.shaderHandle = request.shader;
        row.shaderName = nyShader::NameOf(request.shader);
        record->lights.push_back(row);
    }
    record->projectorRequests = nyWorld::ProjectorCount();
    record->lightRequests = nyWorld::LightCount();
    for (const nyWorld::BrushDrawTally& tally : nyWorld::BrushDrawsByModel()) {
        record->brushModels.push_back(BrushRow{tally.model, tally.draws});
        record->brushDraws += tally.draws;
    }
}

void CollectShaders(RunRecord* record) {
    for (const nyShader::Created& created : nyShader::Creations())
        record->shaders.push_back(
            ShaderRow{created.handle, created.name, nyShader::IsLive(created.handle)});
    record->shadersCreated = nyShader::CreatedCount();
    record->shadersDestroyed = nyShader::DestroyedCount();
    record->shadersLive = nyShader::LiveCount();
    record->badShaderDestroys = nyShader::BadDestroys();
}

void CollectLeaks(LeakSummary* leaks) {
    leaks->clean = nyMemLeak::Clean();
    leaks->allocated = nyMemLeak::AllocCount();
    leaks->freed = nyMemLeak::FreeCount();
    leaks->live = nyMemLeak::LiveCount();
    leaks->badFrees = nyMemLeak::BadFrees().size();
    leaks->duplicateAllocs = nyMemLeak::DuplicateAllocs().size();
    leaks->failures = nyMemLeak::Failures().size();
    leaks->report = nyMemLeak::Report();
}

std::string Counted(std::size_t count, const char* one, const char* many) {
    return UnsignedText(count) + ' ' + (count == 1 ? one : many);
}

void DecideProblems(RunRecord* record) {
    const LeakSummary& leaks = record->leaks;
    auto& problems = record->problems;
    if (leaks.live > 0) problems.push_back(Counted(leaks.live, "tracked block", "tracked blocks") + " never freed");
    if (leaks.badFrees > 0) problems.push_back(Counted(leaks.badFrees, "bad free", "bad frees"));
    if (leaks.duplicateAllocs > 0)
        problems.push_back(Counted(leaks.duplicateAllocs, "block", "blocks") + " reported twice");
    if (record->shadersLive > 0)
        problems.push_back(Counted(record->shadersLive, "shader", "shaders") + " still live");
    if (record->badShaderDestroys > 0)
        problems.push_back(Counted(record->badShaderDestroys, "bad shader destroy", "bad shader destroys"));
    if (record->save.requested && !record->save.done)
        problems.push_back("Save to " + record->save.path + " failed");
    if (record->backup.requested && !record->backup.done)
        problems.push_back("Backup of " + record->backup.path + " failed");
}

}  // namespace

void CollectEngineRecord(const World& world, const std::vector<MapEntity>& mapEntities,
                         RunRecord* record) {
    CollectEntities(world, mapEntities, record);
    record->console = nyConsole::Captured();
    CollectRequests(world, record);
    CollectShaders(record);
    CollectLeaks(&record->leaks);
    DecideProblems(record);
}

}  // namespace vekHost
