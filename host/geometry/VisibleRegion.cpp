// Visibility by rays in sorted directions.
#include "geometry/VisibleRegion.h"

#include <algorithm>
#include <cmath>

namespace vekHost {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Either side of a direction where the nearest wall may change: small
// enough that the corner it finds lies within a 1000th of a unit of the
// true one at any radius a level holds.
constexpr double kAside = 1e-7;
// The most walls one eye looks at, its nearest.
constexpr std::size_t kMostWalls = 2048;
// Corners closer than this, in units, are one.
constexpr double kSameCorner = 1e-3;

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// A wall and its distance from the eye.
struct NearWall {
    WallSegment wall;
    double distance;
};

double DistanceTo(const PlanPoint& eye, const WallSegment& wall) {
    const double dx = wall.b.x - wall.a.x, dy = wall.b.y - wall.a.y;
    const double length = dx * dx + dy * dy;
    double t = length > 0.0 ? ((eye.x - wall.a.x) * dx + (eye.y - wall.a.y) * dy) / length : 0.0;
    t = std::min(1.0, std::max(0.0, t));
    return std::hypot(wall.a.x + dx * t - eye.x, wall.a.y + dy * t - eye.y);
}

// The distance along the unit direction (dx, dy) from eye to the nearest
// wall, at most limit; walls nearest first.
double Cast(const PlanPoint& eye, double dx, double dy, double limit,
            const std::vector<NearWall>& walls) {
    double nearest = limit;
    for (const NearWall& near : walls) {
        if (near.distance >= nearest) break;  // the rest are all farther
        const WallSegment& wall = near.wall;
        const double ex = wall.b.x - wall.a.x, ey = wall.b.y - wall.a.y;
        const double denominator = Cross(dx, dy, ex, ey);
        if (std::fabs(denominator) < 1e-12) continue;  // along the ray
        const double wx = wall.a.x - eye.x, wy = wall.a.y - eye.y;
        const double t = Cross(wx, wy, ex, ey) / denominator;  // along the ray
        const double u = Cross(wx, wy, dx, dy) / denominator;  // along the wall
        if (t > 0.0 && t < nearest && u >= -1e-9 && u <= 1.0 + 1e-9) nearest = t;
    }
    return nearest;
}

void AddDirection(const PlanPoint& eye, double x, double y, std::vector<double>* angles) {
    const double angle = std::atan2(y - eye.y, x - eye.x);
    angles->push_back(angle - kAside);
    angles->push_back(angle + kAside);
}

// Where the wall crosses the circle.
void AddCircleCrossings(const PlanPoint& eye, double radius, const WallSegment& wall,
                        std::vector<double>* angles) {
    const double dx = wall.b.x - wall.a.x, dy = wall.b.y - wall.a.y;
    const double fx = wall.a.x - eye.x, fy = wall.a.y - eye.y;
    const double a = dx * dx + dy * dy;
    if (a <= 0.0) return;
    const double b = 2.0 * (fx * dx + fy * dy);
    const double c = fx * fx + fy * fy - radius * radius;
    const double discriminant = b * b - 4.0 * a * c;
    if (discriminant < 0.0) return;
    const double root = std::sqrt(discriminant);
    for (const double t : {(-b - root) / (2.0 * a), (-b + root) / (2.0 * a)})
        if (t >= 0.0 && t <= 1.0) AddDirection(eye, wall.a.x + dx * t, wall.a.y + dy * t, angles);
}

void AddWallCrossing(const PlanPoint& eye, const WallSegment& p, const WallSegment& q,
                     std::vector<double>* angles) {
    const double rx = p.b.x - p.a.x, ry = p.b.y - p.a.y;
    const double sx = q.b.x - q.a.x, sy = q.b.y - q.a.y;
    const double denominator = Cross(rx, ry, sx, sy);
    if (std::fabs(denominator) < 1e-12) return;
    const double qx = q.a.x - p.a.x, qy = q.a.y - p.a.y;
    const double t = Cross(qx, qy, sx, sy) / denominator;
    const double u = Cross(qx, qy, rx, ry) / denominator;
    if (t > 0.0 && t < 1.0 && u > 0.0 && u < 1.0)
        AddDirection(eye, p.a.x + rx * t, p.a.y + ry * t, angles);
}

// Where any two walls cross. Only walls whose extents in x overlap can:
// sorted by their left ends, each is tried against those that start before
// it ends.
void AddWallCrossings(const PlanPoint& eye, const std::vector<NearWall>& walls,
                      std::vector<double>* angles) {
    struct Span {
        double left, right, low, high;
        std::size_t wall;
    };
    std::vector<Span> spans;
    spans.reserve(walls.size());
    for (std::size_t i = 0; i < walls.size(); ++i) {
        const WallSegment& w = walls[i].wall;
        spans.push_back(Span{std::min(w.a.x, w.b.x), std::max(w.a.x, w.b.x), std::min(w.a.y, w.b.y),
                             std::max(w.a.y, w.b.y), i});
    }
    std::sort(spans.begin(), spans.end(),
              [](const Span& p, const Span& q) { return p.left < q.left; });
    for (std::size_t i = 0; i < spans.size(); ++i) {
        for (std::size_t j = i + 1; j < spans.size() && spans[j].left <= spans[i].right; ++j) {
            if (spans[j].high < spans[i].low || spans[j].low > spans[i].high) continue;
            AddWallCrossing(eye, walls[spans[i].wall].wall, walls[spans[j].wall].wall, angles);
        }
    }
}

// Whether at adds nothing between before and after: it repeats before, or
// stands on the straight line from before to after.
bool Straight(const PlanPoint& before, const PlanPoint& at, const PlanPoint& after) {
    const double ax = at.x - before.x, ay = at.y - before.y;
    const double bx = after.x - at.x, by = after.y - at.y;
    // The two rays either side of a corner find it twice, a hair apart.
    if (std::hypot(ax, ay) < kSameCorner) return true;
    // Within a hair of the line from before to after, and between them.
    const double cx = after.x - before.x, cy = after.y - before.y;
    const double span = std::hypot(cx, cy);
    return span > kSameCorner && std::fabs(Cross(cx, cy, ax, ay)) <= kSameCorner * span &&
           ax * bx + ay * by > 0.0;
}

// Leaves out the corners that add nothing, going round until none is left:
// one left out makes its neighbours' neighbours new.
std::vector<PlanPoint> WithoutStraightCorners(std::vector<PlanPoint> corners) {
    for (bool changed = true; changed && corners.size() > 3;) {
        changed = false;
        std::vector<PlanPoint> kept;
        kept.reserve(corners.size());
        const std::size_t count = corners.size();
        for (std::size_t i = 0; i < count; ++i) {
            const PlanPoint& before = kept.empty() ? corners[count - 1] : kept.back();
            if (Straight(before, corners[i], corners[(i + 1) % count])) {
                changed = true;
                continue;
            }
            kept.push_back(corners[i]);
        }
        corners.swap(kept);
    }
    return corners;
}

}  // namespace

std::vector<PlanPoint> VisibleRegion(const PlanPoint& eye, double radius,
                                     const std::vector<WallSegment>& given) {
    if (!(radius > 0.0) || !std::isfinite(radius)) return {};
    // Nearest first, so that a ray stops looking once the walls left are
    // all farther than what it has hit; past kMostWalls the farthest are
    // left out, as the nearer ones hide nearly all of them.
    std::vector<NearWall> walls;
    walls.reserve(given.size());
    for (const WallSegment& wall : given) walls.push_back(NearWall{wall, DistanceTo(eye, wall)});
    std::sort(walls.begin(), walls.end(),
              [](const NearWall& p, const NearWall& q) { return p.distance < q.distance; });
    if (walls.size() > kMostWalls) walls.resize(kMostWalls);

    std::vector<double> angles;
    angles.reserve(kCircleSides + walls.size() * 8);
    for (int side = 0; side < kCircleSides; ++side)
        angles.push_back(-kPi + 2.0 * kPi * side / kCircleSides);
    for (const NearWall& near : walls) {
        AddDirection(eye, near.wall.a.x, near.wall.a.y, &angles);
        AddDirection(eye, near.wall.b.x, near.wall.b.y, &angles);
        AddCircleCrossings(eye, radius, near.wall, &angles);
    }
    AddWallCrossings(eye, walls, &angles);
    for (double& angle : angles) {
        if (angle < -kPi) angle += 2.0 * kPi;
        if (angle >= kPi) angle -= 2.0 * kPi;
    }
    std::sort(angles.begin(), angles.end());
    std::vector<PlanPoint> corners;
    corners.reserve(angles.size());
    for (const double angle : angles) {
        const double dx = std::cos(angle), dy = std::sin(angle);
        const double reach = Cast(eye, dx, dy, radius, walls);
        corners.push_back(PlanPoint{eye.x + dx * reach, eye.y + dy * reach});
    }
    return WithoutStraightCorners(corners);
}

}  // namespace vekHost
