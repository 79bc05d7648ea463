// The run's record: the session's rows taken in, the map's blocks counted
// and drawn in plan.
#include "vekhost/run/record/RunRecord.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "common/NumberFormat.h"
#include "workers/HostWorkers.h"
#include "geometry/BlockOutline.h"
#include "geometry/LightReach.h"
#include "mapfile/MapKeyValues.h"

namespace vekHost {

namespace {

// Appends the corners to list; returns where they start.
std::size_t AddCorners(const std::vector<PlanPoint>& hull, std::vector<PlanCorner>* list) {
    const std::size_t first = list->size();
    for (const PlanPoint& point : hull)
        list->push_back(PlanCorner{static_cast<float>(point.x), static_cast<float>(point.y)});
    return first;
}

// A run of the map's blocks solved on one thread: its shapes, their
// corners counted from the start of the run's own lists, its counts, and
// the solids that stop the lights, in map order.
struct BlockRun {
    std::vector<PlanShape> shapes;
    std::vector<PlanCorner> planCorners, frontCorners, sideCorners;
    GeometryCounts counts;
    std::vector<SolidBrush> solids;
};

// The blocks a task solves: enough that a task costs far more than taking
// it, few enough that the threads finish close together.
constexpr std::size_t kBlocksPerRun = 2048;
// The corners a block's outline mostly has at most: a box's four, and a
// few more for a cut brush.
constexpr std::size_t kCornersPerBlock = 8;

void AddShape(std::size_t entity, bool patch, PlanRole role, const BlockOutline& outline,
              BlockRun* run) {
    PlanShape shape;
    shape.entity = entity;
    shape.patch = patch;
    shape.role = role;
    shape.first = AddCorners(outline.corners, &run->planCorners);
    shape.count = static_cast<uint32_t>(outline.corners.size());
    shape.zMin = static_cast<float>(outline.zMin);
    shape.zMax = static_cast<float>(outline.zMax);
    shape.frontFirst = AddCorners(outline.front, &run->frontCorners);
    shape.frontCount = static_cast<uint32_t>(outline.front.size());
    shape.sideFirst = AddCorners(outline.side, &run->sideCorners);
    shape.sideCount = static_cast<uint32_t>(outline.side.size());
    run->shapes.push_back(shape);
}

// Where the blocks of an entity stand: the editors that write a Version
// line (the brushDef3 generation) write an entity's blocks relative to its
// "origin"; the others, and the world's, where they are.
Vec3 OffsetOfBlocks(const MapParseResult& map, std::size_t entity) {
    if (map.version == 0 || entity >= map.entities.size()) return Vec3{0, 0, 0};
    const MapKeys& keys = map.entities[entity].keys;
    const MapKey* origin = keys.Find("origin");
    const MapKey* classname = keys.Classname();
    float point[3];
    if (origin == nullptr || (classname != nullptr && classname->value() == "worldspawn") ||
        !ParseOrigin(origin->value(), point))
        return Vec3{0, 0, 0};
    return Vec3{point[0], point[1], point[2]};
}

// Each light's reach among the solid world brushes, in the order of the
// lights.
void CollectReaches(std::vector<SolidBrush> solids, RunRecord* record) {
    if (record->lights.empty()) return;
    const LightReach reach(std::move(solids));
    record->reaches.reserve(record->lights.size());
    for (std::size_t i = 0; i < record->lights.size(); ++i) {
        const LightRow& light = record->lights[i];
        const std::vector<PlanPoint> region =
            reach.Reach(Vec3{light.position.x, light.position.y, light.position.z}, light.radius);
        ReachShape shape;
        shape.light = i;
        shape.first = AddCorners(region, &record->reachCorners);
        shape.count = static_cast<uint32_t>(region.size());
        record->reaches.push_back(shape);
    }
}

// Solves blocks [begin, end) of the map into run, reading the record's
// entities only.
void SolveBlocks(const MapParseResult& map, const RunRecord& record, std::size_t begin,
                 std::size_t end, BlockRun* run) {
    GeometryCounts& counts = run->counts;
    // What is asked of a block's entity, asked once for its run of blocks.
    std::size_t blocksEntity = SIZE_MAX;
    Vec3 offset{0, 0, 0};
    PlanRole role = PlanRole::kModel;
    bool stopsLight = false;
    BlockOutline outline;  // one for every block: its lists keep their room
    for (std::size_t at = begin; at < end; ++at) {
        const MapBlock& block = map.blocks[at];
        if (block.entity != blocksEntity) {
            blocksEntity = block.entity;
            offset = OffsetOfBlocks(map, block.entity);
            const bool known = block.entity < record.entities.size();
            const std::string_view classname =
                known ? std::string_view(record.entities[block.entity].classname) : "";
            role = known ? RoleOfClass(classname) : PlanRole::kModel;
            stopsLight = known && StopsLight(classname);
        }
        OutlineOfBlock(map.text.substr(block.begin, block.end - block.begin), block.patch, offset,
                       &outline);
        switch (outline.fault) {
        case OutlineFault::kNone: {
            ++(block.patch ? counts.drawnPatches : counts.drawnBrushes);
            AddShape(block.entity, block.patch, role, outline, run);
            if (!block.patch && !outline.letsLightThrough && stopsLight) {
                run->solids.push_back(MakeSolidBrush(std::move(outline.planes), outline.corners,
                                                     outline.zMin, outline.zMax));
            }
            break;
        }
        case OutlineFault::kUnreadable:
            ++(block.patch ? counts.unreadablePatches : counts.unreadable);
            break;
        case OutlineFault::kNoOutline: ++counts.unreadablePatches; break;
        case OutlineFault::kTooFewPlanes: ++counts.tooFewPlanes; break;
        case OutlineFault::kTooManyPlanes: ++counts.tooManyPlanes; break;
        case OutlineFault::kBadPlane: ++counts.badPlanes; break;
        case OutlineFault::kOpen: ++counts.openSolids; break;
        case OutlineFault::kEmpty: ++counts.emptySolids; break;
        }
    }
}

// Appends the run's lists to the record's, its corners' places moved past
// those already there, and adds its counts.
void AddRun(BlockRun* run, RunRecord* record, std::vector<SolidBrush>* solids) {
    const std::size_t plan = record->planCorners.size();
    const std::size_t front = record->frontCorners.size();
    const std::size_t side = record->sideCorners.size();
    for (PlanShape& shape : run->shapes) {
        shape.first += plan;
        shape.frontFirst += front;
        shape.sideFirst += side;
        record->planShapes.push_back(shape);
    }
    const auto append = [](const std::vector<PlanCorner>& from, std::vector<PlanCorner>* to) {
        to->insert(to->end(), from.begin(), from.end());
    };
    append(run->planCorners, &record->planCorners);
    append(run->frontCorners, &record->frontCorners);
    append(run->sideCorners, &record->sideCorners);
    for (SolidBrush& solid : run->solids) solids->push_back(std::move(solid));
    GeometryCounts& counts = record->geometry;
    const GeometryCounts& more = run->counts;
    counts.drawnBrushes += more.drawnBrushes;
    counts.drawnPatches += more.drawnPatches;
    counts.tooFewPlanes += more.tooFewPlanes;
    counts.tooManyPlanes += more.tooManyPlanes;
    counts.badPlanes += more.badPlanes;
    counts.openSolids += more.openSolids;
    counts.emptySolids += more.emptySolids;
    counts.unreadable += more.unreadable;
    counts.unreadablePatches += more.unreadablePatches;
    // Emptied for the next wave, its room kept.
    run->shapes.clear();
    run->planCorners.clear();
    run->frontCorners.clear();
    run->sideCorners.clear();
    run->counts = GeometryCounts();
    run->solids.clear();
}

}  // namespace

void CollectMapGeometry(const MapParseResult& map, bool solve, RunRecord* record) {
    record->mapVersion = map.version;
    GeometryCounts& counts = record->geometry;
    counts.solved = solve;
    for (const MapBlock& block : map.blocks) {
        if (block.entity < record->entities.size()) {
            EntityRow& row = record->entities[block.entity];
            ++(block.patch ? row.patches : row.brushes);
        }
        ++(block.patch ? counts.patches : counts.brushes);
    }
    if (!solve) return;
    // The blocks are solved in runs spread over the host's workers (the
    // plug-in's calls are all done by now), a wave of runs at a time, each
    // wave joined in map order before the next: only one wave's lists
    // stand beside the record's. Their room is taken here, on this thread,
    // and kept from wave to wave: what a worker allocates stays in its own
    // heap once freed, where the reports written next cannot use it.
    constexpr std::size_t kRunsPerWave = 4 * vekHost::kMostStepThreads;
    std::vector<BlockRun> wave(kRunsPerWave);
    for (BlockRun& run : wave) {
        run.shapes.reserve(kBlocksPerRun);
        for (auto* corners : {&run.planCorners, &run.frontCorners, &run.sideCorners})
            corners->reserve(kCornersPerBlock * kBlocksPerRun);
    }
    record->planShapes.reserve(record->planShapes.size() + map.blocks.size());
    std::vector<SolidBrush> solids;  // what stops the lights
    const std::size_t runs = (map.blocks.size() + kBlocksPerRun - 1) / kBlocksPerRun;
    for (std::size_t first = 0; first < runs; first += kRunsPerWave) {
        const std::size_t count = std::min(kRunsPerWave, runs - first);
        vekHost::RunHostTasks(count, [&](std::size_t i) {
            const std::size_t begin = (first + i) * kBlocksPerRun;
            SolveBlocks(map, *record, begin, std::min(begin + kBlocksPerRun, map.blocks.size()),
                        &wave[i]);
        });
        for (std::size_t i = 0; i < count; ++i) AddRun(&wave[i], record, &solids);
    }
    CollectReaches(std::move(solids), record);
}

void AdoptGuestRecord(vekDriver::GuestRecord* guest, RunRecord* record) {
    static_cast<vekDriver::EngineRows&>(*record) = std::move(guest->rows);
    record->console = std::move(guest->console);
    const vekDriver::EngineVerdict& verdict = guest->verdict;
    record->leaks = verdict.leaks;
    record->shadersCreated = verdict.shaders.created;
    record->shadersDestroyed = verdict.shaders.destroyed;
    record->shadersLive = verdict.shaders.live;
    record->badShaderDestroys = verdict.shaders.badDestroys;
}

}  // namespace vekHost
