// VisibleRegion.h - what an eye sees within a radius among walls in plan:
// the part of its disc that no wall hides.
#ifndef VEKHOST_GEOMETRY_VISIBLEREGION_H
#define VEKHOST_GEOMETRY_VISIBLEREGION_H

#include <vector>

#include "geometry/ConvexSolid.h"

namespace vekHost {

// The sides of the polygon that stands for a whole circle; an arc of the
// region keeps the same corners.
constexpr int kCircleSides = 64;

struct WallSegment {
    PlanPoint a, b;
};

// The region, counter-clockwise, seen from eye within radius when walls
// block sight: where a wall stands in the way the region ends on it, and
// elsewhere on the circle. Corners on a straight edge are left out. Empty
// for a radius that is not positive and finite.
//
// Rays are cast from the eye towards every wall end, every crossing of two
// walls or of a wall and the circle (just either side of each) and the
// circle's corners; between two such directions one wall or the circle is
// nearest, so the corners joined in order are the region. A ray looks at
// the walls nearest first and stops at the first farther than its hit, and
// only walls whose extents overlap are tried for a crossing; the caller
// passes only the walls near the eye, and of more than 2,048 the nearest
// are taken.
std::vector<PlanPoint> VisibleRegion(const PlanPoint& eye, double radius,
                                     const std::vector<WallSegment>& walls);

}  // namespace vekHost

#endif  // VEKHOST_GEOMETRY_VISIBLEREGION_H
