// Each light: the brushes near it from the grid, their cuts at its height,
// the edges of each cut that face it, and what those edges leave in sight.
#include "geometry/LightReach.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/BrushSlice.h"
#include "geometry/VisibleRegion.h"

namespace vekHost {

namespace {

std::vector<PlanBox> PlansOf(const std::vector<SolidBrush>& brushes) {
    std::vector<PlanBox> boxes;
    boxes.reserve(brushes.size());
    for (const SolidBrush& brush : brushes)
        boxes.push_back(PlanBox{{brush.low.x, brush.low.y}, {brush.high.x, brush.high.y}});
    return boxes;
}

// Whether point lies inside the counter-clockwise convex polygon, off its
// edges.
bool Inside(const std::vector<PlanPoint>& polygon, const PlanPoint& point) {
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const PlanPoint& a = polygon[i];
        const PlanPoint& b = polygon[(i + 1) % polygon.size()];
        if ((b.x - a.x) * (point.y - a.y) - (b.y - a.y) * (point.x - a.x) <= 0.0) return false;
    }
    return true;
}

// Whether the segment comes within radius of eye.
bool Near(const PlanPoint& eye, double radius, const PlanPoint& a, const PlanPoint& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    double t = length > 0.0 ? ((eye.x - a.x) * dx + (eye.y - a.y) * dy) / length : 0.0;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    return std::hypot(a.x + dx * t - eye.x, a.y + dy * t - eye.y) < radius;
}

}  // namespace

SolidBrush MakeSolidBrush(std::vector<Plane> planes, const std::vector<PlanPoint>& plan,
                          double zMin, double zMax) {
    SolidBrush brush;
    brush.planes = std::move(planes);
    brush.low = Vec3{plan.empty() ? 0.0 : plan[0].x, plan.empty() ? 0.0 : plan[0].y, zMin};
    brush.high = Vec3{brush.low.x, brush.low.y, zMax};
    for (const PlanPoint& corner : plan) {
        brush.low.x = std::min(brush.low.x, corner.x);
        brush.low.y = std::min(brush.low.y, corner.y);
        brush.high.x = std::max(brush.high.x, corner.x);
        brush.high.y = std::max(brush.high.y, corner.y);
    }
    return brush;
}

LightReach::LightReach(std::vector<SolidBrush> brushes)
    : brushes_(std::move(brushes)), grid_(PlansOf(brushes_)) {}

std::vector<PlanPoint> LightReach::Reach(const Vec3& light, double radius) const {
    if (!(radius > 0.0) || !std::isfinite(radius)) return {};
    const PlanPoint eye{light.x, light.y};
    grid_.Query(PlanBox{{eye.x - radius, eye.y - radius}, {eye.x + radius, eye.y + radius}},
                &near_);
    std::vector<WallSegment> walls;
    for (const std::size_t i : near_) {
        const SolidBrush& brush = brushes_[i];
        // A light on a floor or under a ceiling is beside it, not in it.
        if (!(light.z > brush.low.z + kPlaneEpsilon && light.z < brush.high.z - kPlaneEpsilon))
            continue;
        const std::vector<PlanPoint> cut = SliceSolid(
            brush.planes, light.z, {brush.low.x, brush.low.y}, {brush.high.x, brush.high.y});
        if (cut.size() < 3 || Inside(cut, eye)) continue;
        // Of a convex cut only the edges that face the light can be the
        // first thing it meets.
        for (std::size_t k = 0; k < cut.size(); ++k) {
            const PlanPoint& a = cut[k];
            const PlanPoint& b = cut[(k + 1) % cut.size()];
            const bool faces = (b.x - a.x) * (eye.y - a.y) - (b.y - a.y) * (eye.x - a.x) < 0.0;
            if (faces && Near(eye, radius, a, b)) walls.push_back(WallSegment{a, b});
        }
    }
    return VisibleRegion(eye, radius, walls);
}

}  // namespace vekHost
