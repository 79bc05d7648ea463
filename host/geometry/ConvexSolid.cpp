// Half-space intersection by clipping one large square a plane.
#include "geometry/ConvexSolid.h"

#include <algorithm>
#include <cmath>

namespace vekHost {

namespace {

// Half the side of the square each face starts as, far beyond any level;
// a corner still this far out after clipping belongs to an open solid.
constexpr double kHuge = 1e7;
constexpr double kOpenBeyond = kHuge * 0.5;
constexpr std::size_t kTooFew = 4;
constexpr double kHullGrid = 1024.0;

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Scale(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }

bool Normalized(const Vec3& normal, double dist, Plane* plane) {
    const double length = Length(normal);
    // Relative to the normal's own size: three points of a real face span
    // at least a fraction of a unit.
    if (!std::isfinite(length) || length < 1e-9) return false;
    plane->normal = Scale(normal, 1.0 / length);
    plane->dist = dist / length;
    return std::isfinite(plane->dist);
}

// A square of half side kHuge on the plane, wound counter-clockwise seen
// along the normal.
void BaseSquare(const Plane& plane, std::vector<Vec3>* square) {
    const Vec3& n = plane.normal;
    // The world axis least along the normal gives the square's first side.
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    Vec3 up = az <= ax && az <= ay ? Vec3{0, 0, 1} : (ay <= ax ? Vec3{0, 1, 0} : Vec3{1, 0, 0});
    up = Sub(up, Scale(n, Dot(up, n)));
    up = Scale(up, kHuge / Length(up));
    const Vec3 right = Cross(up, n);  // length kHuge too
    const Vec3 centre = Scale(n, plane.dist);
    square->assign({Sub(Sub(centre, right), up), Add(Sub(centre, right), up),
                    Add(Add(centre, right), up), Sub(Add(centre, right), up)});
}

// What of the polygon lies behind the plane (within the epsilon), into
// kept, whose room is reused from one clip to the next.
void Clip(const std::vector<Vec3>& polygon, const Plane& plane, std::vector<Vec3>* kept) {
    kept->clear();
    const std::size_t count = polygon.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Vec3& a = polygon[i];
        const Vec3& b = polygon[i + 1 == count ? 0 : i + 1];
        const double da = Dot(plane.normal, a) - plane.dist;
        const double db = Dot(plane.normal, b) - plane.dist;
        if (da <= kPlaneEpsilon) kept->push_back(a);
        if ((da < -kPlaneEpsilon && db > kPlaneEpsilon) ||
            (da > kPlaneEpsilon && db < -kPlaneEpsilon)) {
            const double t = da / (da - db);
            kept->push_back(Add(a, Scale(Sub(b, a), t)));
        }
    }
}

}  // namespace

bool PlaneThroughPoints(const Vec3& p0, const Vec3& p1, const Vec3& p2, Plane* plane) {
    const Vec3 normal = Cross(Sub(p0, p1), Sub(p2, p1));
    return Normalized(normal, Dot(normal, p1), plane);
}

bool PlaneFromEquation(double a, double b, double c, double d, Plane* plane) {
    return Normalized(Vec3{a, b, c}, -d, plane);
}

ConvexSolid SolveConvexSolid(const std::vector<Plane>& planes) {
    ConvexSolid solid;
    if (planes.size() < kTooFew) {
        solid.fault = SolidFault::kTooFewPlanes;
        return solid;
    }
    std::vector<Vec3> vertices;
    vertices.reserve(planes.size() * 6);
    std::vector<Vec3> face, clipped;
    face.reserve(16);
    clipped.reserve(16);
    for (std::size_t i = 0; i < planes.size(); ++i) {
        BaseSquare(planes[i], &face);
        for (std::size_t j = 0; j < planes.size() && face.size() >= 3; ++j) {
            if (j == i) continue;
            Clip(face, planes[j], &clipped);
            face.swap(clipped);
        }
        if (face.size() >= 3) vertices.insert(vertices.end(), face.begin(), face.end());
    }
    if (vertices.empty()) {
        solid.fault = SolidFault::kEmpty;
        return solid;
    }
    for (const Vec3& v : vertices) {
        if (std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}) > kOpenBeyond) {
            solid.fault = SolidFault::kOpen;
            return solid;
        }
    }
    // Every plane must have some of the solid behind it, not all of it on it.
    for (const Plane& plane : planes) {
        double deepest = 0.0;
        for (const Vec3& v : vertices)
            deepest = std::max(deepest, plane.dist - Dot(plane.normal, v));
        if (deepest <= kPlaneEpsilon) {
            solid.fault = SolidFault::kEmpty;
            return solid;
        }
    }
    solid.vertices = std::move(vertices);
    return solid;
}

std::vector<PlanPoint> PlanHull(std::vector<PlanPoint> points) {
    // Corners cut from a large square carry its rounding; on a grid of a
    // 1024th of a unit the corners of one edge meet again.
    for (PlanPoint& p : points) {
        p.x = std::round(p.x * kHullGrid) / kHullGrid;
        p.y = std::round(p.y * kHullGrid) / kHullGrid;
    }
    std::sort(points.begin(), points.end(), [](const PlanPoint& a, const PlanPoint& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    const auto same = [](const PlanPoint& a, const PlanPoint& b) { return a.x == b.x && a.y == b.y; };
    points.erase(std::unique(points.begin(), points.end(), same), points.end());
    if (points.size() < 3) return points;
    // Andrew's monotone chain; a turn of (next to) no area is no corner.
    auto turn = [](const PlanPoint& o, const PlanPoint& a, const PlanPoint& b) {
        const double ax = a.x - o.x, ay = a.y - o.y, bx = b.x - o.x, by = b.y - o.y;
        const double cross = ax * by - ay * bx;
        return cross - 1e-9 * std::hypot(ax, ay) * std::hypot(bx, by);
    };
    std::vector<PlanPoint> hull(points.size() * 2);
    std::size_t k = 0;
    for (const PlanPoint& p : points) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], p) <= 0.0) --k;
        hull[k++] = p;
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        const PlanPoint& p = points[i];
        while (k >= lower && turn(hull[k - 2], hull[k - 1], p) <= 0.0) --k;
        hull[k++] = p;
    }
    hull.resize(k > 1 ? k - 1 : k);
    return hull;
}

}  // namespace vekHost
