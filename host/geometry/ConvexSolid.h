// ConvexSolid.h - a brush's solid from its planes, and its outline in plan.
//
// A brush is the intersection of the half-spaces behind its planes: a
// large box cut by each plane in turn, in O(n log n) expected time for n
// planes. The planes left with a face of three corners or more bound the
// solid. A solid that still reaches the box's sides is open (its planes
// leave a side unbounded, as parallel sides with no cap do); one of no
// face or of no depth behind some plane is empty.
#ifndef VEKHOST_GEOMETRY_CONVEXSOLID_H
#define VEKHOST_GEOMETRY_CONVEXSOLID_H

#include <vector>

namespace vekHost {

struct Vec3 {
    double x, y, z;
};

// The solid lies where Dot(normal, p) <= dist; normal has length 1.
struct Plane {
    Vec3 normal;
    double dist;
};

// The plane through three points listed clockwise as seen from the
// solid's outside. False for points in a line.
bool PlaneThroughPoints(const Vec3& p0, const Vec3& p1, const Vec3& p2, Plane* plane);
// a x + b y + c z + d = 0 with (a b c) pointing out. False for (a b c) = 0.
bool PlaneFromEquation(double a, double b, double c, double d, Plane* plane);

enum class SolidFault {
    kNone,
    kTooFewPlanes,  // fewer than 4
    kBadPlane,      // three points in a line, or a zero normal
    kOpen,          // unbounded
    kEmpty,         // nothing, or no thickness
};

struct ConvexSolid {
    SolidFault fault = SolidFault::kNone;
    // The faces' corners, each face's in turn (in the planes' order, counter-
    // clockwise seen from outside); empty unless kNone.
    std::vector<Vec3> vertices;
};

// Distances within this many units of a plane count as on it.
constexpr double kPlaneEpsilon = 0.01;

ConvexSolid SolveConvexSolid(const std::vector<Plane>& planes);
// The same into *solid, whose list keeps its room: a caller solving brush
// after brush allocates nothing once the lists have grown.
void SolveConvexSolid(const std::vector<Plane>& planes, ConvexSolid* solid);

struct PlanPoint {
    double x, y;
};

// The convex hull of the points seen from above (x right, y up), counter-
// clockwise, points on its edges left out: what a convex solid covers in
// plan. The points are first put on a grid of a 1024th of a unit. Fewer
// than three points when they all lie in a line.
std::vector<PlanPoint> PlanHull(std::vector<PlanPoint> points);
// The same into *hull, its room kept; *points is put on the grid and
// sorted on the way.
void PlanHull(std::vector<PlanPoint>* points, std::vector<PlanPoint>* hull);

}  // namespace vekHost

#endif  // VEKHOST_GEOMETRY_CONVEXSOLID_H
