// From a block's text through its planes and solid to its outline.
#include "geometry/BlockOutline.h"

#include <algorithm>
#include <utility>

#include "mapfile/BrushPlanes.h"
#include "mapfile/LightPassingTextures.h"

namespace vekHost {

namespace {

Vec3 ToVec3(const BlockPoint& point) { return Vec3{point.x, point.y, point.z}; }

// Shifts the shape in place before anything is solved from it, so planes, corners and heights all
// come out in the moved position.
void Move(const Vec3& offset, BlockShape* shape) {
    const auto move = [&offset](BlockPoint* point) {
        point->x += offset.x;
        point->y += offset.y;
        point->z += offset.z;
    };
    for (BlockPoint& point : shape->points) move(&point);
    for (BlockFace& face : shape->faces) {
        if (face.equation) {
            // a x + b y + c z + d = 0 moved by o: d less (a b c) . o.
            const BlockPoint& n = face.points[0];
            // For an equation face points[0] holds the normal, which a shift leaves alone; only d
            // changes. The plane x - 64 = 0 moved by 16 along x gets d = -64 - 16 = -80, which is
            // x = 80.
            face.d -= n.x * offset.x + n.y * offset.y + n.z * offset.z;
        } else {
            for (BlockPoint& point : face.points) move(&point);
        }
    }
}

// The hulls from the front and the side of a block's corners or points,
// and its heights from them: on the hulls' grid, the heights carry no more
// of the solid's rounding than its outlines do.
template <typename Points>
void Elevations(const Points& points, BlockOutline* outline) {
    // Scratch lists, one pair per thread, that keep their room between blocks; hence the clearing
    // first. In both, a PlanPoint's y carries the height z.
    thread_local std::vector<PlanPoint> front, side;
    front.clear();
    side.clear();
    for (const auto& p : points) {
        front.push_back(PlanPoint{p.x, p.z});
        side.push_back(PlanPoint{p.y, p.z});
    }
    PlanHull(&front, &outline->front);
    PlanHull(&side, &outline->side);
    // The front hull alone gives the heights, since both views share z. The first corner sets both
    // bounds, so no earlier value leaks in.
    for (std::size_t i = 0; i < outline->front.size(); ++i) {
        const double z = outline->front[i].y;
        outline->zMin = i == 0 ? z : std::min(outline->zMin, z);
        outline->zMax = i == 0 ? z : std::max(outline->zMax, z);
    }
}

// Appends to the list, so the caller passes it empty. On false the planes made before the bad face
// are still in it, and the caller has to clear them.
bool PlanesOf(const BlockShape& shape, std::vector<Plane>* planes) {
    for (const BlockFace& face : shape.faces) {
        Plane plane;
        const BlockPoint* p = face.points;
        const bool made =
            face.equation ? PlaneFromEquation(p[0].x, p[0].y, p[0].z, face.d, &plane)
                          : PlaneThroughPoints(ToVec3(p[0]), ToVec3(p[1]), ToVec3(p[2]), &plane);
        if (!made) return false;
        planes->push_back(plane);
    }
    return true;
}

OutlineFault FaultOf(SolidFault fault) {
    switch (fault) {
    case SolidFault::kTooFewPlanes: return OutlineFault::kTooFewPlanes;
    case SolidFault::kBadPlane: return OutlineFault::kBadPlane;
    case SolidFault::kOpen: return OutlineFault::kOpen;
    case SolidFault::kEmpty: return OutlineFault::kEmpty;
    case SolidFault::kNone: break;
    }
    return OutlineFault::kNone;
}

}  // namespace

BlockOutline OutlineOfBlock(std::string_view block, bool patch, const Vec3& offset) {
    BlockOutline outline;
    OutlineOfBlock(block, patch, offset, &outline);
    return outline;
}

// Every field is reset first, because the caller may pass an outline still filled from another
// block. Clearing the lists keeps their room.
void OutlineOfBlock(std::string_view block, bool patch, const Vec3& offset, BlockOutline* outline) {
    outline->fault = OutlineFault::kNone;
    outline->corners.clear();
    outline->front.clear();
    outline->side.clear();
    outline->zMin = outline->zMax = 0.0;
    outline->planes.clear();
    outline->letsLightThrough = false;
    // Empties what earlier steps may have filled: an open solid, for one, is found only after the
    // planes are stored. letsLightThrough needs no reset here, as it is set last, past every
    // failure.
    const auto fail = [outline](OutlineFault fault) {
        outline->fault = fault;
        outline->corners.clear();
        outline->front.clear();
        outline->side.clear();
        outline->zMin = outline->zMax = 0.0;
        outline->planes.clear();
    };
    thread_local BlockShape shape;
    if (!ReadBlockShape(block, &shape)) return fail(OutlineFault::kUnreadable);
    if (offset.x != 0.0 || offset.y != 0.0 || offset.z != 0.0) Move(offset, &shape);
    thread_local std::vector<PlanPoint> plan;
    plan.clear();
    if (patch) {
        for (const BlockPoint& point : shape.points) plan.push_back(PlanPoint{point.x, point.y});
        PlanHull(&plan, &outline->corners);
        // Two corners are enough for a patch, because an upright flat one is a line from above.
        if (outline->corners.size() < 2) return fail(OutlineFault::kNoOutline);
        Elevations(shape.points, outline);
        return;
    }
    // Four planes are the fewest that can enclose a volume. Both count checks come before any
    // plane is built, so a refused brush costs no solving.
    if (shape.faces.size() < 4) return fail(OutlineFault::kTooFewPlanes);
    if (shape.faces.size() > kMostBrushPlanes) {
        std::vector<BlockFace>().swap(shape.faces);  // not kept for the next block
        return fail(OutlineFault::kTooManyPlanes);
    }
    if (!PlanesOf(shape, &outline->planes)) return fail(OutlineFault::kBadPlane);
    thread_local ConvexSolid solid;
    SolveConvexSolid(outline->planes, &solid);
    if (solid.fault != SolidFault::kNone) return fail(FaultOf(solid.fault));
    // Dropping z lays the top and bottom vertices over each other: the eight of an upright box
    // become four corners in the hull.
    for (const Vec3& vertex : solid.vertices) plan.push_back(PlanPoint{vertex.x, vertex.y});
    PlanHull(&plan, &outline->corners);
    Elevations(solid.vertices, outline);
    // A single face with another texture makes this false. The list cannot be empty here, where
    // all_of would answer true, since at least four faces got this far.
    outline->letsLightThrough =
        std::all_of(shape.faces.begin(), shape.faces.end(),
                    [](const BlockFace& face) { return TextureLetsLightThrough(face.texture); });
}

}  // namespace vekHost
