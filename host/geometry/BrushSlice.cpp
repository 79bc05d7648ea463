// A solid's cut at a height: a rectangle clipped by each plane's trace on
// the level plane.
#include "geometry/BrushSlice.h"

#include <cmath>

namespace vekHost {

namespace {

// What of polygon lies where a x + b y <= c, into kept.
void ClipToSide(const std::vector<PlanPoint>& polygon, double a, double b, double c,
                std::vector<PlanPoint>* kept) {
    kept->clear();
    const std::size_t count = polygon.size();
    for (std::size_t i = 0; i < count; ++i) {
        const PlanPoint& p = polygon[i];
        const PlanPoint& q = polygon[i + 1 == count ? 0 : i + 1];
        const double dp = a * p.x + b * p.y - c;
        const double dq = a * q.x + b * q.y - c;
        if (dp <= 0.0) kept->push_back(p);
        if ((dp < 0.0 && dq > 0.0) || (dp > 0.0 && dq < 0.0)) {
            const double t = dp / (dp - dq);
            kept->push_back(PlanPoint{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t});
        }
    }
}

}  // namespace

std::vector<PlanPoint> SliceSolid(const std::vector<Plane>& planes, double height,
                                  const PlanPoint& low, const PlanPoint& high) {
    // A little beyond the bounds, so that the planes, not the rectangle,
    // make every edge of the cut.
    const double margin = 1.0;
    std::vector<PlanPoint> polygon = {{low.x - margin, low.y - margin},
                                      {high.x + margin, low.y - margin},
                                      {high.x + margin, high.y + margin},
                                      {low.x - margin, high.y + margin}};
    std::vector<PlanPoint> clipped;
    for (const Plane& plane : planes) {
        const Vec3& n = plane.normal;
        // The plane's trace: n.x x + n.y y <= dist - n.z height.
        const double c = plane.dist - n.z * height;
        if (std::fabs(n.x) < 1e-9 && std::fabs(n.y) < 1e-9) {
            // A floor or a ceiling: all of the cut or none, and none when
            // the height only touches it.
            if (c <= kPlaneEpsilon * std::fabs(n.z)) return {};
            continue;
        }
        ClipToSide(polygon, n.x, n.y, c, &clipped);
        polygon.swap(clipped);
        if (polygon.size() < 3) return {};
    }
    return PlanHull(std::move(polygon));
}

}  // namespace vekHost
