// LightReach.h - the region an omni light reaches at its own height: the
// part of its radius that solid brushes, cut at that height, leave in its
// sight.
#ifndef VEKHOST_GEOMETRY_LIGHTREACH_H
#define VEKHOST_GEOMETRY_LIGHTREACH_H

#include <vector>

#include "geometry/BrushGrid.h"
#include "geometry/ConvexSolid.h"

namespace vekHost {

// A brush solid as the reach needs it: its planes and its bounds.
struct SolidBrush {
    std::vector<Plane> planes;
    Vec3 low, high;
};

// The brush of these planes, whose plan has these corners, between the two
// heights.
SolidBrush MakeSolidBrush(std::vector<Plane> planes, const std::vector<PlanPoint>& plan,
                          double zMin, double zMax);

class LightReach {
public:
    // The brushes that stop light; the grid over their plans is built here.
    explicit LightReach(std::vector<SolidBrush> brushes);

    // The region, counter-clockwise (VisibleRegion.h), that a light at
    // light (x, y in plan, z its height) reaches within radius. Only the
    // brushes near the light are cut: those whose plan meets the light's
    // square and whose height spans the light's. A brush the light stands
    // inside is passed over, as a light set into a wall or a fitting still
    // lights the room around it.
    std::vector<PlanPoint> Reach(const Vec3& light, double radius) const;

private:
    std::vector<SolidBrush> brushes_;
    BrushGrid grid_;
    mutable std::vector<std::size_t> near_;
};

}  // namespace vekHost

#endif  // VEKHOST_GEOMETRY_LIGHTREACH_H
