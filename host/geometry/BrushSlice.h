// BrushSlice.h - what a brush's solid covers at one height: its cut by the
// level plane z = height, seen from above.
#ifndef VEKHOST_GEOMETRY_BRUSHSLICE_H
#define VEKHOST_GEOMETRY_BRUSHSLICE_H

#include <vector>

#include "geometry/ConvexSolid.h"

namespace vekHost {

// The solid behind planes (ConvexSolid.h) cut at height, a convex polygon
// counter-clockwise (x right, y up); empty where the plane misses it or
// only grazes it. low and high bound the solid in plan: the cut starts as
// that rectangle and each plane takes its side of it away.
std::vector<PlanPoint> SliceSolid(const std::vector<Plane>& planes, double height,
                                  const PlanPoint& low, const PlanPoint& high);

}  // namespace vekHost

#endif  // VEKHOST_GEOMETRY_BRUSHSLICE_H
