// The run's record: the session's rows taken in, the map's blocks counted
// and drawn in plan.
#include "vekhost/run/RunRecord.h"

#include <cstdint>
#include <utility>

#include "common/NumberFormat.h"
#include "geometry/BlockOutline.h"
#include "geometry/LightReach.h"
#include "mapfile/MapKeyValues.h"

namespace vekHost {

namespace {

// Appends the corners to list; returns where they start.
std::size_t AddCorners(const std::vector<PlanPoint>& hull, std::vector<PlanCorner>* list) {
    // The start is an index rather than a pointer, so it stays valid when the list grows and moves
    // its storage. With 4 corners already in the list and a hull of 3, it returns 4 and the list
    // then holds 7.
    const std::size_t first = list->size();
    for (const PlanPoint& point : hull)
        list->push_back(PlanCorner{static_cast<float>(point.x), static_cast<float>(point.y)});
    return first;
}

// The shape holds no corners itself: each of its three outlines is a start and a count into one of
// the record's shared corner lists, so those lists may only be appended to once shapes refer to
// them. The reference returned points into planShapes and is good only until the next shape is
// pushed.
PlanShape& AddShape(std::size_t entity, bool patch, const BlockOutline& outline,
                    RunRecord* record) {
    PlanShape shape;
    shape.entity = entity;
    shape.patch = patch;
    // An entity with no row in the record has no classname to judge by, so its shape keeps the
    // role PlanShape starts with.
    if (entity < record->entities.size())
        shape.role = RoleOfClass(record->entities[entity].classname);
    shape.first = AddCorners(outline.corners, &record->planCorners);
    shape.count = static_cast<uint32_t>(outline.corners.size());
    shape.zMin = static_cast<float>(outline.zMin);
    shape.zMax = static_cast<float>(outline.zMax);
    shape.frontFirst = AddCorners(outline.front, &record->frontCorners);
    shape.frontCount = static_cast<uint32_t>(outline.front.size());
    shape.sideFirst = AddCorners(outline.side, &record->sideCorners);
    shape.sideCount = static_cast<uint32_t>(outline.side.size());
    record->planShapes.push_back(shape);
    return record->planShapes.back();
}

// Where the blocks of an entity stand: the editors that write a Version
// line (the brushDef3 generation) write an entity's blocks relative to its
// "origin"; the others, and the world's, where they are.
Vec3 OffsetOfBlocks(const MapParseResult& map, std::size_t entity) {
    // Version 0 means no offset, whatever the entity's keys say; the bound check must come before
    // the entity is indexed below.
    if (map.version == 0 || entity >= map.entities.size()) return Vec3{0, 0, 0};
    const MapKeys& keys = map.entities[entity].keys;
    const MapKey* origin = keys.Find("origin");
    const MapKey* classname = keys.Classname();
    float point[3];
    // The tests run left to right, so point is filled only when there is an origin and the entity
    // is not the world's; it is read below only after ParseOrigin has succeeded.
    if (origin == nullptr || (classname != nullptr && classname->value() == "worldspawn") ||
        !ParseOrigin(origin->value(), point))
        return Vec3{0, 0, 0};
    return Vec3{point[0], point[1], point[2]};
}

// Each light's reach among the solid world brushes, in the order of the
// lights.
void CollectReaches(std::vector<SolidBrush> solids, RunRecord* record) {
    // Without lights nothing would ask for a reach, so the solids are dropped before anything is
    // built from them.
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

}  // namespace

// The record's entities must be filled in beforehand, and its lights too when solve is set, since
// both are read here. Counts are added to what the record holds, so a second call on the same
// record would count every block twice. Without solve, only the version and the brush and patch
// counts are taken.
void CollectMapGeometry(const MapParseResult& map, bool solve, RunRecord* record) {
    record->mapVersion = map.version;
    GeometryCounts& counts = record->geometry;
    counts.solved = solve;
    std::vector<SolidBrush> solids;  // what stops the lights
    // No entity has this index, so the first block always looks up its offset. After that the
    // lookup is repeated only when the entity changes: blocks of entities 0, 0, 3 cost two
    // lookups.
    std::size_t offsetEntity = SIZE_MAX;
    Vec3 offset{0, 0, 0};
    for (const MapBlock& block : map.blocks) {
        if (block.entity < record->entities.size()) {
            EntityRow& row = record->entities[block.entity];
            ++(block.patch ? row.patches : row.brushes);
        }
        // The totals also take in a block whose entity has no row, so they can exceed the sum over
        // the rows.
        ++(block.patch ? counts.patches : counts.brushes);
        if (!solve) continue;
        if (block.entity != offsetEntity) {
            offsetEntity = block.entity;
            offset = OffsetOfBlocks(map, block.entity);
        }
        BlockOutline outline = OutlineOfBlock(map.text.substr(block.begin, block.end - block.begin),
                                              block.patch, offset);
        switch (outline.fault) {
        case OutlineFault::kNone: {
            ++(block.patch ? counts.drawnPatches : counts.drawnBrushes);
            const PlanShape& shape = AddShape(block.entity, block.patch, outline, record);
            // The role alone is not enough: func_detail_illusionary has the world's role and is
            // drawn, yet StopsLight refuses it. Patches never become solids.
            if (!block.patch && !outline.letsLightThrough && shape.role == PlanRole::kWorld &&
                StopsLight(record->entities[block.entity].classname)) {
                // The planes can be moved out because AddShape has already copied what the plan
                // needs and the outline ends with this block.
                solids.push_back(MakeSolidBrush(std::move(outline.planes), outline.corners,
                                                outline.zMin, outline.zMax));
            }
            break;
        }
        case OutlineFault::kUnreadable:
            ++(block.patch ? counts.unreadablePatches : counts.unreadable);
            break;
        // Counted with the unreadable patches without asking block.patch, unlike the case above.
        case OutlineFault::kNoOutline: ++counts.unreadablePatches; break;
        case OutlineFault::kTooFewPlanes: ++counts.tooFewPlanes; break;
        case OutlineFault::kTooManyPlanes: ++counts.tooManyPlanes; break;
        case OutlineFault::kBadPlane: ++counts.badPlanes; break;
        case OutlineFault::kOpen: ++counts.openSolids; break;
        case OutlineFault::kEmpty: ++counts.emptySolids; break;
        }
    }
    // Reaches wait until every block is solved, because a brush late in the map can stop a light
    // just as well as an early one.
    if (solve) CollectReaches(std::move(solids), record);
}

// Rows and console are moved out of guest, so they must be read from the record afterwards. The
// verdict is only copied from, which leaves its problems, and the guest's findings and faults, for
// DecideProblems.
void AdoptGuestRecord(vekDriver::GuestRecord* guest, RunRecord* record) {
    // The cast assigns the EngineRows part alone; the record's other fields keep their values.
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
