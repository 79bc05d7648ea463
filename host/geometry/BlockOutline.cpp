// From a block's text through its planes and solid to its outline.
#include "geometry/BlockOutline.h"

#include <utility>

#include "mapfile/BrushPlanes.h"

namespace vekHost {

namespace {

Vec3 ToVec3(const BlockPoint& point) { return Vec3{point.x, point.y, point.z}; }

bool PlanesOf(const BlockShape& shape, std::vector<Plane>* planes) {
    for (const BlockFace& face : shape.faces) {
        Plane plane;
        const BlockPoint* p = face.points;
        const bool made = face.equation ? PlaneFromEquation(p[0].x, p[0].y, p[0].z, face.d, &plane)
                                        : PlaneThroughPoints(ToVec3(p[0]), ToVec3(p[1]),
                                                             ToVec3(p[2]), &plane);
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

BlockOutline OutlineOfBlock(std::string_view block, bool patch) {
    BlockOutline outline;
    BlockShape shape;
    if (!ReadBlockShape(block, &shape)) {
        outline.fault = OutlineFault::kUnreadable;
        return outline;
    }
    std::vector<PlanPoint> plan;
    if (patch) {
        for (const BlockPoint& point : shape.points) plan.push_back(PlanPoint{point.x, point.y});
        plan = PlanHull(std::move(plan));
        if (plan.size() < 2) {
            outline.fault = OutlineFault::kNoOutline;
            return outline;
        }
        outline.corners = std::move(plan);
        return outline;
    }
    if (shape.faces.size() < 4) {
        outline.fault = OutlineFault::kTooFewPlanes;
        return outline;
    }
    if (shape.faces.size() > kMostBrushPlanes) {
        outline.fault = OutlineFault::kTooManyPlanes;
        return outline;
    }
    std::vector<Plane> planes;
    if (!PlanesOf(shape, &planes)) {
        outline.fault = OutlineFault::kBadPlane;
        return outline;
    }
    const ConvexSolid solid = SolveConvexSolid(planes);
    if (solid.fault != SolidFault::kNone) {
        outline.fault = FaultOf(solid.fault);
        return outline;
    }
    for (const Vec3& vertex : solid.vertices) plan.push_back(PlanPoint{vertex.x, vertex.y});
    outline.corners = PlanHull(std::move(plan));
    return outline;
}

}  // namespace vekHost
